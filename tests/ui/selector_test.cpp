/*
 * Checks that the selector changes the memo's scroll bars and wrapping and leaves its text, file,
 * mark, focus and selection alone, whether an item is picked by mouse, by arrow key or from code.
 * SetUp loads a very long line and marks the text as touched, so a switch that reloaded the file
 * or cleared the mark would show.
 */
#include "window_fixture.h"

#include "message_box_answerer.h"
#include "radio_group.h"
#include "text_memo.h"

#include <QApplication>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace porlak::testing {
namespace {

class SelectorTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // One line far wider than the memo, so wrapping shows.
        write_bytes(temp_ / "long.txt", std::string(2000, 'w') + "\r\nsecond line");
        start();
        clickFile("long.txt");
        window_->Memo_main->setFocus();
        QTest::keyClick(window_->Memo_main, Qt::Key_End);  // marks the text: it must stay so
        ASSERT_TRUE(window_->document().modified());
    }

    // Clicks near the left edge, since a radio button reacts only on its mark and label, and the
    // middle of a wide item may be neither.
    void pick(int item)
    {
        QRadioButton* button = window_->RadioGroup->item(item);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    // Gives 1 while the long line runs on unwrapped and more once it wraps.
    int firstLineCount() const { return int(window_->Memo_main->rowCount(0)); }
};

TEST_F(SelectorTest, EachItemSetsItsBarsAndWrappingAndTouchesNothingElse)
{
    // Item 0 is selected at the start, so each pick in this order is a real change. Item 3 comes
    // twice, to be reached once from a wrapped state (2) and once from an unwrapped one (0).
    const struct {
        int item;
        TScrollStyle style;
        bool horizontal, vertical, wraps;
    } cases[] = {
        {2, ssNone, false, false, true}, {3, ssVertical, false, true, true}, {1, ssHorizontal, true, false, false},
        {0, ssBoth, true, true, false},  {3, ssVertical, false, true, true},
    };
    const std::u16string text = memoText();
    const auto file = window_->document().current_file();
    MessageBoxAnswerer answerer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        pick(c.item);
        // Lets pending events run, so bars and layout are settled before they are checked.
        QTest::qWait(0);
        EXPECT_EQ(window_->RadioGroup->ItemIndex(), c.item);
        auto* memo = window_->Memo_main;
        EXPECT_EQ(memo->scrollBars(), c.style);
        EXPECT_EQ(memo->horizontalScrollBar()->isVisible(), c.horizontal);
        EXPECT_EQ(memo->verticalScrollBar()->isVisible(), c.vertical);
        EXPECT_EQ(firstLineCount() > 1, c.wraps);
        EXPECT_EQ(memoText(), text);
        EXPECT_EQ(window_->document().current_file(), file);
        EXPECT_TRUE(window_->document().modified());
    }
    EXPECT_TRUE(answerer.boxes().empty());
}

// Item 0 is already selected, so the click must not be signalled as a new choice.
TEST_F(SelectorTest, PickingTheSelectedItemChangesNothing)
{
    QSignalSpy clicks(window_->RadioGroup, &RadioGroup::clicked);
    pick(0);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(window_->Memo_main->scrollBars(), ssBoth);
}

TEST_F(SelectorTest, ArrowKeysInTheGroupPickLikeClicks)
{
    window_->RadioGroup->item(0)->setFocus();
    QTest::keyClick(window_->RadioGroup->item(0), Qt::Key_Down);
    EXPECT_EQ(window_->RadioGroup->ItemIndex(), 1);
    EXPECT_EQ(window_->Memo_main->scrollBars(), ssHorizontal);
    // Sent to item 1, which the first Down made the selected item.
    QTest::keyClick(window_->RadioGroup->item(1), Qt::Key_Down);
    EXPECT_EQ(window_->RadioGroup->ItemIndex(), 2);
    EXPECT_EQ(window_->Memo_main->scrollBars(), ssNone);
    EXPECT_TRUE(window_->document().modified());
}

TEST_F(SelectorTest, SwitchFromCodeKeepsFocusCaretAndSelection)
{
    auto* memo = window_->Memo_main;
    // Both ends lie in the first line of 2000 letters, so wrapping moves them to other rows while
    // their positions must stay 5 and 1500.
    memo->select(5, 1500);
    for (int item : {2, 1, 3, 0}) {
        window_->RadioGroup->setItemIndex(item);
        EXPECT_EQ(memo->scrollBars(), Treadmain::ScrollStyles[std::size_t(item)]);
        EXPECT_EQ(QApplication::focusWidget(), memo);
        EXPECT_EQ(memo->anchorPosition(), 5u);
        EXPECT_EQ(memo->caretPosition(), 1500u);
    }
}

}  // namespace
}  // namespace porlak::testing
