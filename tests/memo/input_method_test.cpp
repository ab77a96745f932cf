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

// The text being composed in the middle of a line pushes the rest of the line aside: the
// row looks like the text with the composition typed in, but for its underline.
TEST_F(MemoTest, PreeditPushesTheRestOfTheLineAside)
{
    const int line_height = QFontMetrics(memo->font()).height();
    auto top_of_row = [&](QImage image) { return image.copy(0, 0, image.width(), line_height - 2); };

    memo->setMemoText(u"\u3042\u3044\u3046");
    keys("Right");
    compose(*memo, QString::fromUtf16(u"\u306B\u307B"));
    memo->clearFocus();
    QApplication::processEvents();
    QImage composing = memo->viewport()->grab().toImage();

    memo->setMemoText(u"\u3042\u306B\u307B\u3044\u3046");
    QApplication::processEvents();
    QImage typed = memo->viewport()->grab().toImage();
    EXPECT_EQ(top_of_row(composing), top_of_row(typed));
}
