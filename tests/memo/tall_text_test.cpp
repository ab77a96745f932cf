#include "memo_fixture.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <climits>

// Lines of billions of rows each: more rows in all than an int counts, so each step of the
// scroll bar is several rows, and the whole text stays within its reach.
class TallText : public MemoTest {
protected:
    // The line of the top row: where a click just inside the top left corner of the text lands.
    std::size_t topLine()
    {
        const QPoint corner(6, 6);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, corner, memo->viewport()->mapToGlobal(corner), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(memo->viewport(), &event);
        }
        return memo->caretLine();
    }
};

TEST_F(TallText, TheScrollBarReachesEveryPart)
{
    memo->setScrollBars(ssVertical);
    QStringList lines;
    for (int line = 0; line < 1000; ++line)
        lines << QStringLiteral("line %1").arg(line);
    memo->setMemoText(u16(lines.join(QLatin1Char('\n'))));
    QApplication::processEvents();
    // Lines far out of view, which the view leaves as they are until it shows them.
    const std::int64_t many = 3'000'000'000;
    auto& tree = const_cast<porlak::memo::TextTree&>(memo->text());
    tree.setRows(500, many);
    tree.setRows(700, many);
    ASSERT_GT(tree.totalRows(), std::int64_t(INT_MAX));
    keys("Right Left");
    QScrollBar* bar = memo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const std::int64_t rows_a_step = tree.totalRows() / bar->maximum();
    ASSERT_GT(rows_a_step, 1);

    // Between the two tall lines, as near as a step goes.
    const std::int64_t row = 500 + many + 100;
    bar->setValue(int(row / rows_a_step));
    QApplication::processEvents();
    const std::size_t between = topLine();
    EXPECT_LE(between, 601u);
    EXPECT_GE(between, std::size_t(601 - rows_a_step));

    // The end of the bar shows the last lines.
    tree.setRows(500, many);
    keys("Right Left");
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const std::size_t top = topLine();
    EXPECT_GT(top, 900u);
    memo->verticalScrollBar()->setValue(bar->maximum());
    keys("C-End");
    EXPECT_EQ(topLine(), top) << "the last line was in view already";
}
