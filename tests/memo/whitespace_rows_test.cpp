// Rows that run far past the right edge: spaces and tabs hang at the end of a wrapped row.
#include "memo_fixture.h"

#include <QImage>

namespace {

QImage selectedAll(TextMemo& memo, const std::u16string& text)
{
    memo.setMemoText(text);
    memo.select(0, text.size());
    memo.clearFocus();  // no caret
    QApplication::processEvents();
    return memo.viewport()->grab().toImage();
}

}  // namespace

TEST_F(MemoTest, RowsOfHangingSpaceLookAsFarAsTheViewReaches)
{
    // Rows of up to a thousand units are drawn whole; longer ones only as far as the view.
    for (char16_t space : {u' ', u'\t', u'\u3000'}) {
        std::u16string whole = u"ab" + std::u16string(200, space);
        std::u16string cut = u"ab" + std::u16string(5000, space);
        EXPECT_EQ(selectedAll(*memo, cut), selectedAll(*memo, whole)) << int(space);
    }
}

TEST_F(MemoTest, TheCaretGoesThroughRowsOfHangingSpace)
{
    std::u16string text;
    for (int line = 0; line < 40; ++line)
        text += std::u16string(3000, line % 2 ? u'\t' : u' ') + u"\n";
    memo->setMemoText(text);
    memo->setFocus();
    keys("Right Right Right");
    EXPECT_EQ(caret(), 3u);
    keys("Down");
    EXPECT_EQ(memo->caretLine(), 1u);
    keys("PgDn");
    EXPECT_GT(memo->caretLine(), 5u);
    keys("End");
    EXPECT_EQ(caret(), memo->text().lineEnd(memo->caretLine()));
    keys("C-End");
    EXPECT_EQ(caret(), text.size());
}
