#include "memo_fixture.h"

#include "advance_table.h"
#include "line_geometry.h"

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

namespace {

using porlak::memo::AdvanceTable;
using porlak::memo::wrapLine;

struct WrapCase {
    const char16_t* line;
    const char16_t* fits;  // the row is as wide as this text
    std::vector<std::uint32_t> rows;
};

const WrapCase kWraps[] = {
    // Latin text breaks after spaces; the spaces hang at the end of the row.
    {u"aaa bbb ccc", u"aaa bb", {0, 4, 8}},
    {u"aaa   bbb", u"aaa b", {0, 6}},
    // A word longer than the row breaks where it no longer fits.
    {u"aaaaaaaaaa", u"aaaa", {0, 4, 8}},
    // Japanese breaks between any two characters, but no row starts with 。 or ends with 「.
    {u"\u3042\u3042\u3042\u3042\u3042", u"\u3042\u3042", {0, 2, 4}},
    {u"\u3042\u3042\u3002\u3042", u"\u3042\u3042", {0, 1, 3}},
    {u"\u3042\u300C\u3042\u3042", u"\u3042\u3042", {0, 1, 3}},
    // A character is never parted from the selector after it.
    {u"\u3042\uFFFD\uFE00\u3042", u"\u3042", {0, 1, 3}},
    {u"aa\uFFFD\U000E0100", u"aa", {0, 2}},
    // A line that fits is one row, and so is the empty line.
    {u"ab", u"abc", {0}},
    {u"", u"a", {0}},
};

}  // namespace

class Wrapping : public MemoTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(Wrapping, BreaksRowsAtAllowedPlaces)
{
    const WrapCase& c = GetParam();
    AdvanceTable advances(memo->font(), memo->viewport());
    qreal width = advances.advanceOver(c.fits, 0) + 0.5;
    EXPECT_EQ(wrapLine(c.line, width, advances), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Memo, Wrapping, testing::ValuesIn(kWraps));
