/*
 * Makes edits at the very start of a memo's text and checks that the view still begins with the
 * first row and shows the caret. Each edit is run under two scroll bar styles. The top row is
 * checked both by the scroll bar's value and by a synthetic click in the corner.
 */
#include "memo_fixture.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace {

struct TopCase {
    const char* name;
    const char16_t* text;
    const char* keys;  // as MemoTest::keys takes them
};

// Edits at the start of the top row: what they put there is shown from the top.
const TopCase kTopEdits[] = {
    {"Enter twice at the top", u"line one\nline two\nline three", "C-Home Enter Enter"},
    {"two lines pasted over everything", u"line one\nline two", "C-a C-x C-v"},
    {"undo of a deletion at the top", u"line one\nline two\nline three", "C-Home S-Down S-Down Del C-z"},
    {"a line typed at the top", u"line one\nline two", "C-Home 'new' Enter"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TopCase.
void PrintTo(const TopCase& c, std::ostream* out)
{
    *out << c.name;
}

}  // namespace

class TopRowEdits : public MemoTest, public testing::WithParamInterface<std::tuple<TopCase, TScrollStyle>> {
protected:
    // Where a click at the top left corner of the text lands: the top row's start.
    std::size_t topRowStart()
    {
        const QPoint corner(2, 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The held buttons include the left one for the press but no longer for the release.
            QMouseEvent event(type, corner, memo->viewport()->mapToGlobal(corner), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers at once, so the caret has already moved when it is read below.
            QApplication::sendEvent(memo->viewport(), &event);
        }
        return caret();
    }
};

TEST_P(TopRowEdits, ShowWhatTheyInsertedAndKeepTheCaretInView)
{
    const auto& [c, style] = GetParam();
    memo->setScrollBars(style);
    memo->setMemoText(c.text);
    QApplication::processEvents();
    keys(c.keys);
    QApplication::processEvents();

    const QRect caret_box = memo->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_TRUE(memo->viewport()->rect().contains(caret_box)) << c.name;
    EXPECT_EQ(memo->verticalScrollBar()->value(), 0) << c.name;
    // Comes last because the click moves the caret whose rectangle is checked above.
    EXPECT_EQ(topRowStart(), 0u) << c.name << ": " << state().toStdString();
}

INSTANTIATE_TEST_SUITE_P(WrappedOrNot, TopRowEdits,
                         testing::Combine(testing::ValuesIn(kTopEdits), testing::Values(ssBoth, ssVertical)));
