// The memo given a new text when memory runs out: at each allocation of a few kilobytes
// or more in turn (the pieces of its text, their line breaks and rows, the threads that
// find them), the new text is refused and the memo is left exactly as it was.
#include "failing_allocation.h"
#include "text_memo.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace porlak::testing {
namespace {

TEST(MemoOutOfMemory, EveryFailingAllocationLeavesTheMemoAsItWas)
{
    // Short lines in enough pieces that several threads find their breaks.
    std::u16string big;
    while (big.size() < (std::size_t(5) << 20))
        big += u"\u3042\u3044\u3046 line\n";
    for (TScrollStyle style : {ssBoth, ssNone}) {
        SCOPED_TRACE(style == ssBoth ? "without wrapping" : "wrapping");
        TextMemo memo;
        memo.resize(320, 200);
        memo.show();
        memo.setScrollBars(style);
        memo.setMemoText(u"alpha");
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "X");
        QApplication::sendEvent(&memo, &key);
        memo.select(2, 4);
        long refused = 0;
        for (long nth = 1;; ++nth) {
            bool failed = false;
            try {
                FailingAllocation failure(std::size_t(1) << 12, nth);
                memo.setMemoText(big);
                failed = failure.happened();
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            if (memo.memoText() == big) {
                ASSERT_FALSE(failed) << "allocation " << nth;
                break;
            }
            ++refused;
            ASSERT_EQ(memo.memoText(), u"Xalpha") << "allocation " << nth;
            ASSERT_EQ(memo.anchorPosition(), 2u);
            ASSERT_EQ(memo.caretPosition(), 4u);
            QApplication::processEvents();
        }
        EXPECT_GT(refused, 100) << "each piece's breaks allocate";
        // The history is the memo's own: undo still takes back the typing.
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        memo.setMemoText(u"alpha");
        QApplication::sendEvent(&memo, &key);
        QApplication::sendEvent(&memo, &undo);
        EXPECT_EQ(memo.memoText(), u"alpha");
    }
}

}  // namespace
}  // namespace porlak::testing
