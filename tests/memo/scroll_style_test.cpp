/*
 * Checks how the scroll style of a TextMemo decides which bars show and whether lines wrap, and
 * how rows, bars and caret then work together. The styles without a horizontal bar are the ones
 * that wrap. Positions are read through the cursor rectangle the widget reports to input methods,
 * so a test can tell on which row the caret is drawn, which its offset alone does not say. Pending
 * events are processed after many layout changes, before bars or rows are read.
 */
#include "memo_fixture.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace {

// A style with the bars it must show and whether its lines must wrap.
struct StyleCase {
    TScrollStyle style;
    bool horizontal, vertical, wraps;
};

const StyleCase kStyles[] = {
    {ssBoth, true, true, false},
    {ssHorizontal, true, false, false},
    {ssNone, false, false, true},
    {ssVertical, false, true, true},
};

}  // namespace

class ScrollStyles : public MemoTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(ScrollStyles, ShowTheirBarsAndWrapWithoutAHorizontalOne)
{
    const StyleCase& c = GetParam();
    // Start from a style whose bars and wrapping are all different.
    memo->setScrollBars(c.wraps ? ssHorizontal : ssVertical);
    std::u16string line;
    for (int i = 0; i < 60; ++i)
        line += u"word ";
    memo->setMemoText(line + u"\nnext");
    memo->setScrollBars(c.style);
    QApplication::processEvents();

    EXPECT_EQ(memo->horizontalScrollBar()->isVisible(), c.horizontal);
    EXPECT_EQ(memo->verticalScrollBar()->isVisible(), c.vertical);
    EXPECT_EQ(memo->scrollBars(), c.style);
    // Down from the start stays in the long line exactly when it wraps.
    keys("Down");
    // The long line has 60 * 5 = 300 units. Without wrapping, Down goes to "next" at 301; with it,
    // the caret stays below 300.
    EXPECT_EQ(caret() < line.size(), c.wraps) << "caret at " << caret();
    // End goes to the end of the row, which is the end of the line only without wrapping.
    keys("C-Home End");
    EXPECT_EQ(caret() < line.size() - 1, c.wraps);
}

INSTANTIATE_TEST_SUITE_P(Memo, ScrollStyles, testing::ValuesIn(kStyles));

TEST_F(MemoTest, ANewStyleKeepsTextCaretSelectionAndHistory)
{
    memo->setScrollBars(ssBoth);
    memo->setMemoText(u"abc\ndef");
    keys("Down 'x' S-Right");
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);

    // Begins with the style already set, so setting the same one again is covered too.
    for (TScrollStyle style : {ssBoth, ssVertical, ssNone, ssHorizontal}) {
        memo->setScrollBars(style);
        EXPECT_EQ(state(), "abc\nx[d|ef") << style;
        EXPECT_TRUE(memo->hasFocus());
    }
    EXPECT_EQ(edited.count(), 0);
    // The undo takes back the "x" typed before the style changes, so they left the history alone.
    keys("C-z");
    EXPECT_EQ(memo->memoText(), u"abc\ndef");
}

TEST_F(MemoTest, WrappedRowsFollowTheWidth)
{
    memo->setScrollBars(ssNone);
    std::u16string line;
    for (int i = 0; i < 40; ++i)
        line += u"\u65E5\u672C";
    memo->setMemoText(line);
    auto rows = [&] {
        int count = 1;
        keys("C-Home");
        // Presses Down until the caret stops or reaches the end of the text, which is where Down
        // on the last row may lead. The first row is counted by starting at 1.
        for (std::size_t last = caret(); (keys("Down"), caret() != last && caret() != line.size()); last = caret())
            ++count;
        return count;
    };
    // The comma operator keeps the order: resize, let the layout happen, then count.
    int narrow_rows = (memo->resize(200, 200), QApplication::processEvents(), rows());
    int wide_rows = (memo->resize(500, 200), QApplication::processEvents(), rows());
    EXPECT_GT(narrow_rows, wide_rows);
    EXPECT_GT(wide_rows, 1);
}

TEST_F(MemoTest, VerticalBarCoversAllRowsOnceReached)
{
    memo->setScrollBars(ssVertical);
    std::u16string text;
    // Long lines that wrap among short ones that do not, so the number of rows cannot be taken
    // from the number of lines.
    for (int i = 0; i < 200; ++i)
        text += std::u16string(i % 3 == 0 ? 200 : 3, u'\u3042') + u"\n";
    memo->setMemoText(text);
    keys("C-End");
    QApplication::processEvents();
    QScrollBar* bar = memo->verticalScrollBar();
    // Checked after the caret has been to the end, when the bar's range must fit the real rows.
    EXPECT_EQ(bar->value(), bar->maximum()) << "the end of the text is at the bottom";
    keys("C-Home");
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(MemoTest, HorizontalBarReachesTheLongestLine)
{
    memo->setScrollBars(ssBoth);
    memo->setMemoText(u"short\n" + std::u16string(5000, u'm') + u"\nshort");
    QApplication::processEvents();
    QScrollBar* bar = memo->horizontalScrollBar();
    // Takes at least 3 pixels for each "m", a low bound that does not depend on the exact font.
    EXPECT_GT(bar->maximum(), 5000 * 3);
    keys("Down End");
    EXPECT_GT(bar->value(), 5000 * 3 - memo->viewport()->width());
    // "short\n" takes 6 units before the long line.
    EXPECT_EQ(caret(), 6u + 5000u);
}

TEST_F(MemoTest, EndOfAWrappedRowStaysOnThatRow)
{
    // Japanese wraps without spaces, so a row's end is the very offset the next row starts at.
    memo->setScrollBars(ssNone);
    memo->setMemoText(std::u16string(100, u'\u3042'));
    auto caretBox = [&] { return memo->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
    QRect start = caretBox();

    keys("End");
    std::size_t row_end = caret();
    EXPECT_GT(row_end, 5u);
    EXPECT_LT(row_end, 100u);
    // Still on the first row, although the same offset also starts the second.
    EXPECT_EQ(caretBox().top(), start.top());
    EXPECT_GT(caretBox().left(), start.left() + 50);
    keys("End");
    // A second End must stay. If the caret's side were forgotten, it would count as being on the
    // next row and go to that row's end.
    EXPECT_EQ(caret(), row_end);
    keys("Home");
    EXPECT_EQ(caret(), 0u);

    // The same offset reached from the next row belongs to that row.
    keys("End Right Home");
    EXPECT_EQ(caret(), row_end);
    EXPECT_GT(caretBox().top(), start.top());
    keys("'x'");
    EXPECT_EQ(memo->memoText()[row_end], u'x');
}

TEST_F(MemoTest, WheelScrollsEvenWithoutBars)
{
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"line\n";
    for (TScrollStyle style : {ssNone, ssBoth}) {
        memo->setScrollBars(style);
        memo->setMemoText(text);
        keys("Down Down Down Down Down Down Down Down");
        QRect before = memo->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QPoint at(20, 20);
        // An angle of 120 is one notch of a common wheel, and the negative sign scrolls towards
        // the end.
        QWheelEvent wheel(at, memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(memo->viewport(), &wheel);
        EXPECT_GT(memo->verticalScrollBar()->value(), 0) << style;
        int lines = QApplication::wheelScrollLines();
        // With 3 lines to a notch the caret's box moves up by three of its heights; the caret
        // keeps its offset.
        EXPECT_EQ(memo->inputMethodQuery(Qt::ImCursorRectangle).toRect().top(), before.top() - lines * before.height())
            << "the caret's line moved up with the text";
    }
}

TEST_F(MemoTest, ALineWiderThanAnIntCanBeScrolledAndClickedEverywhere)
{
    // Large letters make a line of a few million characters wider than 2^31 pixels.
    QFont huge = memo->font();
    huge.setPixelSize(1000);
    memo->setFont(huge);
    memo->setScrollBars(ssBoth);
    qreal advance = QFontMetricsF(huge).horizontalAdvance(QLatin1Char('m'));
    // A quarter more than 2^31 pixels need: at 800 pixels a letter this gives 3355443 letters,
    // about 2.68 billion pixels wide.
    auto length = std::size_t(double(1u << 31) / advance * 1.25);
    memo->setMemoText(std::u16string(length, u'm'));
    QScrollBar* bar = memo->horizontalScrollBar();
    auto caretLeft = [&] { return memo->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(); };

    keys("End");
    EXPECT_EQ(caret(), length);
    // The bar's values are ints and cannot count these pixels one by one, so the test relies only
    // on its ends and on proportions.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GE(caretLeft(), 0);
    EXPECT_LT(caretLeft(), memo->width());
    keys("Home");
    EXPECT_EQ(bar->value(), 0);
    EXPECT_LT(caretLeft(), 10);

    // Half way along the bar is half way along the line.
    bar->setValue(bar->maximum() / 2);
    // Close to the left edge, so the click hits the letter the bar has scrolled to.
    QPoint left(5, 10);
    QMouseEvent press(QEvent::MouseButtonPress, left, memo->viewport()->mapToGlobal(left), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, left, memo->viewport()->mapToGlobal(left), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &release);
    // Allows three letters of difference for rounding and for the few pixels to the left of the
    // click.
    EXPECT_NEAR(double(caret()), double(length) / 2, 3);
    EXPECT_GE(caretLeft(), 0);
    EXPECT_LT(caretLeft(), memo->width());
}
