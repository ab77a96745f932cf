// Loading a file when memory runs out: at each large allocation of the load in turn
// (reading, decoding), the load fails and the window is left exactly as it was.
#include "codec/cp932.h"
#include "failing_allocation.h"
#include "file_list_box.h"
#include "message_box_answerer.h"
#include "text_memo.h"
#include "window_fixture.h"

#include <QTest>

namespace porlak::testing {
namespace {

class LoadOutOfMemoryTest : public WindowFixture {};

TEST_F(LoadOutOfMemoryTest, EveryFailingAllocationLeavesTheWindowAsItWas)
{
    // About 6 MiB in short lines: every step of the load allocates more than 1 MiB.
    std::string big;
    while (big.size() < (std::size_t(6) << 20))
        big += "\x82\xA0\x82\xA2\x82\xA4 line\r\n";
    const std::u16string loaded = cp932::decode(big);
    write_bytes(temp_ / "a.txt", "alpha\r\n");
    write_bytes(temp_ / "big.txt", big);
    start();
    for (TScrollStyle style : {ssBoth, ssNone}) {
        SCOPED_TRACE(style == ssBoth ? "without wrapping" : "wrapping");
        window_->Memo_main->setScrollBars(style);
        MessageBoxAnswerer answerer;  // the save question, when it comes, is cancelled
        // An edited text with a selection and an edit to undo.
        auto edit_small_file = [&] {
            clickFile("a.txt");
            typeIntoMemo("X");
            window_->Memo_main->select(2, 4);
        };
        edit_small_file();
        long failed_loads = 0;
        for (long nth = 1;; ++nth) {
            SCOPED_TRACE("failing allocation " + std::to_string(nth));
            const std::u16string text = memoText();
            const std::size_t anchor = window_->Memo_main->anchorPosition();
            const std::size_t caret = window_->Memo_main->caretPosition();
            bool failed = false;
            {
                FailingAllocation failure(std::size_t(1) << 20, nth);
                clickFile("big.txt");
                failed = failure.happened();
            }
            if (window_->document().current_file() == temp_ / "big.txt") {
                // Loaded after all: no allocation failed, or one that the load can do
                // without (a vector's shrink to fit).
                EXPECT_TRUE(memoText() == loaded);
                if (!failed)
                    break;
                edit_small_file();
                continue;
            }
            ASSERT_TRUE(failed);
            ++failed_loads;
            ASSERT_EQ(memoText(), text);
            EXPECT_EQ(window_->Memo_main->anchorPosition(), anchor);
            EXPECT_EQ(window_->Memo_main->caretPosition(), caret);
            EXPECT_EQ(window_->FileListBox->FileName(), temp_ / "a.txt");
            // The edit history is the memo's as well: undo and redo still work.
            QTest::keyClick(window_->Memo_main, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(memoText(), u"alpha\n");
            QTest::keyClick(window_->Memo_main, Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(memoText(), u"Xalpha\n");
        }
        // The memo keeps its text in pieces far smaller than this (memo_out_of_memory.cpp
        // fails those).
        EXPECT_GE(failed_loads, 2) << "reading and decoding each allocate";
    }
}

}  // namespace
}  // namespace porlak::testing
