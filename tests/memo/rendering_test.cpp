#include "memo_fixture.h"

#include <QImage>

namespace {

QImage rendered(TextMemo& memo, const std::u16string& text)
{
    memo.setMemoText(text);
    memo.clearFocus();  // no caret
    QApplication::processEvents();
    return memo.viewport()->grab().toImage();
}

}  // namespace

TEST_F(MemoTest, CodecMarksShowAsTheirBaseCharacterAlone)
{
    // The selector after a mark or a duplicate code is invisible.
    EXPECT_EQ(rendered(*memo, u"a\uFFFD\uFE00b"), rendered(*memo, u"a\uFFFDb"));
    EXPECT_EQ(rendered(*memo, u"a\uFFFD\U000E0100b"), rendered(*memo, u"a\uFFFDb"));
    EXPECT_EQ(rendered(*memo, u"\u9AD9\U000E01EF\u9AD9\U000E01EEx"), rendered(*memo, u"\u9AD9\u9AD9x"));
    EXPECT_NE(rendered(*memo, u"a\uFFFDb"), rendered(*memo, u"ab"));
}

TEST_F(MemoTest, LongLinesDrawTheirVisiblePart)
{
    // A line far longer than one shaped piece, scrolled to its end.
    memo->setScrollBars(ssBoth);
    std::u16string line(20000, u'-');
    line += u"END";
    QImage blank = rendered(*memo, std::u16string(20003, u' '));
    memo->setMemoText(line);
    memo->setFocus();
    keys("End");
    memo->clearFocus();
    QApplication::processEvents();
    EXPECT_NE(memo->viewport()->grab().toImage(), blank);
    EXPECT_EQ(caret(), 20003u);
}
