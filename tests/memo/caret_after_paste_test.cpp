#include "memo_fixture.h"

#include <QClipboard>
#include <QScrollBar>

namespace {

// Lines of kanji, which take more rows than a guess from their length makes, so the rows
// of pasted lines are wrong until they are laid out.
QString kanjiLines(int lines, int length)
{
    QStringList all;
    for (int i = 0; i < lines; ++i)
        all << QString(length, QChar(0x6F22 + i));
    return all.join(QLatin1Char('\n'));
}

}  // namespace

class PastedLines : public MemoTest {};

// Lines pasted at line 24 of 80, with the view scrolled to each of the rows around them:
// the caret, at the end of what was pasted, is in view afterwards.
TEST_F(PastedLines, LeaveTheCaretInView)
{
    memo->resize(385, 433);
    memo->setScrollBars(ssVertical);
    QApplication::processEvents();
    QStringList base;
    for (int line = 0; line < 80; ++line)
        base << QStringLiteral("line %1 of the text").arg(line);
    QClipboard* clipboard = QGuiApplication::clipboard();
    int cases = 0, out_of_view = 0;
    // As long as a guessed row, of characters wider than those the guess counts with.
    const int length = int(memo->text().unitsPerRow());
    memo->setMemoText(u16(kanjiLines(1, length)));
    ASSERT_GT(memo->rowCount(0), memo->text().guessRows(std::size_t(length)));
    for (int lines = 1; lines <= 4; ++lines) {
        for (std::size_t column : {0, 5, 19}) {
            for (int top = 0; top < 30; ++top) {
                memo->setMemoText(u16(base.join(QLatin1Char('\n'))));
                clipboard->setText(kanjiLines(lines, length));
                memo->verticalScrollBar()->setValue(top);
                memo->select(memo->text().lineStart(24) + column, memo->text().lineStart(24) + column);
                memo->verticalScrollBar()->setValue(top);
                keys("C-v");
                QApplication::processEvents();
                const QRect caret_box = memo->inputMethodQuery(Qt::ImCursorRectangle).toRect();
                ++cases;
                if (!memo->viewport()->rect().contains(caret_box)) {
                    ++out_of_view;
                    ADD_FAILURE() << lines << " lines at column " << column << " with row " << top
                                  << " at the top: caret at y " << caret_box.y();
                }
            }
        }
    }
    EXPECT_EQ(out_of_view, 0) << "of " << cases;
}
