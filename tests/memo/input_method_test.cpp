#include "memo_fixture.h"

#include <QInputMethodEvent>
#include <QImage>

namespace {

void compose(TextMemo& memo, const QString& preedit, const QString& commit = {})
{
    QList<QInputMethodEvent::Attribute> attributes;
    attributes.append({QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()});
    QInputMethodEvent event(preedit, attributes);
    if (!commit.isEmpty())
        event.setCommitString(commit);
    QApplication::sendEvent(&memo, &event);
}

}  // namespace

TEST_F(MemoTest, PreeditShowsWithoutChangingTextAndCommitTypes)
{
    memo->setMemoText(u"ab");
    keys("Right");
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    QImage before = memo->viewport()->grab().toImage();

    compose(*memo, QString::fromUtf16(u"\u306B\u307B"));
    QApplication::processEvents();
    EXPECT_EQ(memo->memoText(), u"ab");
    EXPECT_EQ(edited.count(), 0);
    EXPECT_NE(memo->viewport()->grab().toImage(), before) << "the composed text is drawn";

    compose(*memo, QString(), QString::fromUtf16(u"\u65E5\u672C"));
    EXPECT_EQ(state(), QString::fromUtf16(u"a\u65E5\u672C|b"));
    EXPECT_EQ(edited.count(), 1);

    keys("C-z");
    EXPECT_EQ(state(), "a|b");
}

TEST_F(MemoTest, CommitReplacesTheSelection)
{
    memo->setMemoText(u"abcd");
    keys("Right S-Right S-Right");
    compose(*memo, QString::fromUtf16(u"\u304B"));
    EXPECT_EQ(memo->memoText(), u"ad") << "composing over a selection takes it away";
    compose(*memo, QString(), QString::fromUtf16(u"\u8A9E"));
    EXPECT_EQ(state(), QString::fromUtf16(u"a\u8A9E|d"));
}

TEST_F(MemoTest, AnswersInputMethodQueriesAboutTheCaretLine)
{
    memo->setMemoText(u"first\nsecond line\nthird");
    keys("Down Right Right S-Right");
    EXPECT_EQ(memo->inputMethodQuery(Qt::ImSurroundingText).toString(), "second line");
    EXPECT_EQ(memo->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    EXPECT_EQ(memo->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 2);
    EXPECT_EQ(memo->inputMethodQuery(Qt::ImCurrentSelection).toString(), "c");
    EXPECT_TRUE(memo->inputMethodQuery(Qt::ImEnabled).toBool());
    QRect caret = memo->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_TRUE(memo->rect().contains(caret.center()));
    EXPECT_GT(caret.top(), memo->viewport()->geometry().top()) << "on the second row";
}
