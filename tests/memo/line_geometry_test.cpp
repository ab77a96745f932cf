#include "memo_fixture.h"

#include "advance_table.h"
#include "line_segments.h"
#include "line_wrap.h"
#include "text_tree.h"
#include "wrap_rules.h"
#include "wrapped_line.h"

#include <random>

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
    // The half-width forms follow the same rules, and a voiced mark never starts a row.
    {u"ｱｱ｡ｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱ｣ｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱ､ｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱ･ｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｧｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｨｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｩｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｪｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｫｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｬｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｭｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｮｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｯｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱｰｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱﾞｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱｱﾟｱ", u"ｱｱ", {0, 1, 3}},
    {u"ｱ｢ｱｱ", u"ｱｱ", {0, 1, 3}},
    // Even a row too narrow for the pair keeps ｶﾞ whole, and half-width kana break anywhere.
    {u"ｶﾞｶﾞ", u"ｶ", {0, 2}},
    {u"ｱｲｳｴｵ", u"ｱｲ", {0, 2, 4}},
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

namespace {

// Japanese, Latin words, spaces, marks with selectors and surrogate pairs, mixed.
// With `tabs`, now and then a tab as well.
std::u16string randomText(std::mt19937& random, std::size_t length, bool tabs = false)
{
    static const std::u16string kPieces[] = {u"\u3042",     u"\u65E5", u"ab",     u"word",         u" ",
                                             u"   ",        u"\u3002", u"\u300C", u"\uFFFD\uFE00", u"\uFFFD\U000E0100",
                                             u"\U0001F600", u"\t"};
    std::u16string text;
    while (text.size() < length)
        text += kPieces[random() % (std::size(kPieces) - (tabs ? 0 : 1))];
    return text;
}

}  // namespace

TEST_F(MemoTest, RewrappingAroundAnEditGivesTheRowsOfAFullWrap)
{
    std::mt19937 random(11);
    AdvanceTable advances(memo->font(), memo->viewport());
    for (qreal width : {40.0, 97.0, 300.0}) {
        std::u16string line = randomText(random, 3000);
        std::vector<std::uint32_t> rows = wrapLine(line, width, advances);
        for (int round = 0; round < 200; ++round) {
            std::size_t from = random() % (line.size() + 1);
            while (from < line.size() && !porlak::memo::isClusterStart(line, from))
                ++from;
            std::size_t removed = std::min<std::size_t>(line.size() - from, random() % 3 == 0 ? random() % 40 : 0);
            while (from + removed < line.size() && !porlak::memo::isClusterStart(line, from + removed))
                ++removed;
            std::u16string inserted = randomText(random, random() % 6);
            line.replace(from, removed, inserted);
            rows = porlak::memo::rewrapLine(line, rows, from, removed, inserted.size(), width, advances);
            ASSERT_EQ(rows, wrapLine(line, width, advances)) << "width " << width << " round " << round;
        }
    }
}

namespace {

// The segments start at cluster starts, each where the text before it reaches.
void expectSegmentsFit(const porlak::memo::LineSegments& segments, std::u16string_view line, AdvanceTable& advances)
{
    ASSERT_EQ(segments.length, line.size());
    for (std::size_t k = 0; k < segments.starts.size(); ++k) {
        ASSERT_TRUE(porlak::memo::isClusterStart(line, segments.starts[k]));
        ASSERT_NEAR(segments.xs[k], advances.advanceOver(line.substr(0, segments.starts[k]), 0), 0.01);
    }
    ASSERT_NEAR(segments.width, advances.advanceOver(line, 0), 0.01);
    ASSERT_EQ(line.find(u'\t', segments.tabs_end), std::u16string_view::npos);
}

}  // namespace

TEST_F(MemoTest, SplicedSegmentsStartWhereTheirTextDoes)
{
    using porlak::memo::LineSegments;
    using porlak::memo::LineText;
    std::mt19937 random(5);
    AdvanceTable advances(memo->font(), memo->viewport());
    // Tabs go to stops, so segments after one shift only once the pen lines up again.
    for (bool tabs : {false, true}) {
        std::u16string line = randomText(random, 5000, tabs);
        porlak::memo::TextTree text{line};
        LineSegments segments = porlak::memo::segmentLine({&text, 0, line.size()}, 256, advances);
        for (int round = 0; round < 300; ++round) {
            std::size_t from = random() % line.size();
            while (from < line.size() && !porlak::memo::isClusterStart(line, from))
                ++from;
            std::size_t removed = random() % 4 == 0 ? std::min<std::size_t>(line.size() - from, random() % 600) : 0;
            std::size_t length = removed > 0 ? removed : random() % 4;
            while (from + removed < line.size() && !porlak::memo::isClusterStart(line, from + removed))
                ++removed;
            std::u16string inserted = randomText(random, length, tabs);
            line.replace(from, removed, inserted);
            text.remove(from, removed);
            text.insert(from, inserted);
            LineSegments before = segments;
            LineSegments source = before;
            segments = *porlak::memo::spliceSegments(&source, from, &source, from + removed, from + inserted.size(),
                                                     random() % 2 == 0, {&text, 0, line.size()}, 256, advances);
            expectSegmentsFit(segments, line, advances);
            // Segments clear of the edit are taken over as they were.
            for (std::size_t k = 0; k + 1 < before.starts.size() && before.starts[k + 1] < from; ++k) {
                ASSERT_EQ(segments.starts[k], before.starts[k]);
                ASSERT_EQ(segments.xs[k], before.xs[k]);
            }
        }

        // A break splits the line in two, and taking it out joins them again.
        std::size_t at = 2600;
        while (!porlak::memo::isClusterStart(line, at))
            ++at;
        text.insert(at, u"\n");
        LineText head{&text, 0, at}, tail{&text, at + 1, line.size() - at};
        LineSegments first = *porlak::memo::spliceSegments(&segments, at, nullptr, 0, 0, false, head, 256, advances);
        LineSegments second = *porlak::memo::spliceSegments(nullptr, 0, &segments, at, 0, true, tail, 256, advances);
        expectSegmentsFit(first, std::u16string_view(line).substr(0, at), advances);
        expectSegmentsFit(second, std::u16string_view(line).substr(at), advances);
        text.remove(at, 1);
        LineSegments joined =
            *porlak::memo::spliceSegments(&first, at, &second, 0, at, true, {&text, 0, line.size()}, 256, advances);
        expectSegmentsFit(joined, line, advances);
    }
}

namespace {

// The rows tile the line, each ends where wrapping from its start would end it or, where
// a block ends, earlier; the line's first half block never ends a row early.
void expectRowsTile(porlak::memo::WrappedLine& rows, const porlak::memo::LineText& line,
                    const porlak::memo::WrapMeasure& measure, const std::u16string& text)
{
    using porlak::memo::WrappedLine;
    std::int64_t count = rows.exactRowCount(line, measure);
    std::size_t at = 0, early = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        WrappedLine::Row row = rows.rowByIndex(i, line, measure);
        ASSERT_EQ(row.index, i);
        ASSERT_EQ(row.start, at) << "row " << i;
        ASSERT_TRUE(porlak::memo::isClusterStart(text, row.start));
        ASSERT_EQ(rows.rowAt(row.start, line, measure).index, i);
        std::vector<std::uint32_t> greedy =
            wrapLine(std::u16string_view(text).substr(row.start, 256), measure.width, *measure.advances);
        std::size_t greedy_end = greedy.size() > 1 ? row.start + greedy[1] : text.size();
        if (row.end != greedy_end) {
            ASSERT_LT(row.end, greedy_end) << "row " << i;
            ASSERT_GE(row.end, WrappedLine::kBlock / 2);
            ++early;
        }
        at = row.end;
    }
    ASSERT_EQ(at, text.size());
    EXPECT_EQ(rows.rowAt(text.size(), line, measure).index, count - 1);
    EXPECT_LE(early, text.size() / (WrappedLine::kBlock / 2));
    if (text.size() <= WrappedLine::kBlockMax) {
        EXPECT_EQ(early, 0u);
    }
}

}  // namespace

TEST_F(MemoTest, LongLinesWrapBlockByBlockThroughEdits)
{
    using porlak::memo::WrappedLine;
    std::mt19937 random(9);
    AdvanceTable advances(memo->font(), memo->viewport());
    porlak::memo::WrapMeasure measure{97, &advances, 8};
    std::u16string line = randomText(random, 300000);
    porlak::memo::TextTree text{line};
    auto whole = [&] { return porlak::memo::LineText{&text, 0, line.size()}; };
    WrappedLine rows(whole(), measure);
    EXPECT_GT(rows.rowAt(250000, whole(), measure).index, 0);
    expectRowsTile(rows, whole(), measure, line);
    for (int round = 0; round < 60; ++round) {
        std::size_t from = random() % line.size();
        while (!porlak::memo::isClusterStart(line, from))
            ++from;
        std::size_t removed = std::min<std::size_t>(line.size() - from, random() % 3 == 0 ? random() % 70000 : 0);
        while (!porlak::memo::isClusterStart(line, from + removed))
            ++removed;
        std::u16string inserted = randomText(random, random() % 3 == 0 ? random() % 70000 : random() % 5);
        line.replace(from, removed, inserted);
        text.remove(from, removed);
        text.insert(from, inserted);
        rows = *WrappedLine::splice(&rows, from, &rows, from + removed, from + inserted.size(), whole(), measure);
        if (round % 10 == 0)
            expectRowsTile(rows, whole(), measure, line);
    }
    expectRowsTile(rows, whole(), measure, line);

    // A short line wraps as a whole, exactly as wrapLine does.
    std::u16string short_line = randomText(random, 5000);
    porlak::memo::TextTree short_text{short_line};
    porlak::memo::LineText short_view{&short_text, 0, short_line.size()};
    WrappedLine short_rows(short_view, measure);
    EXPECT_EQ(short_rows.exactRowCount(short_view, measure),
              std::int64_t(wrapLine(short_line, measure.width, advances).size()));
    expectRowsTile(short_rows, short_view, measure, short_line);
}

TEST_F(MemoTest, SegmentsAfterAnEditBeforeTabsAreThoseOfTheLineMeasuredAnew)
{
    // An edit that moves a tab on to the next stop moves every later stop as far, so the
    // segments past it are shifted by whole stops rather than measured again.
    using porlak::memo::LineSegments;
    struct Edit {
        std::size_t at, removed;
        std::u16string inserted;
    };
    std::u16string words;
    for (int i = 0; i < 16; ++i)
        words += u"word ";
    // A first segment free of tabs, which an edit at the start moves by what it inserted.
    std::u16string start;
    for (int i = 0; i < 5; ++i)
        start += words;
    while (start.size() < 6000)
        start += u"ab\t" + words + u"\u3042\u65E5\t";
    const Edit kEdits[] = {
        {0, 0, u"\t"},                        // one stop on, all along the line
        {0, 0, u"\t\t\t"},                    // three stops on
        {400, 2, u""},                        // the first tab nearer the start
        {402, 1, u""},                        // the first tab gone
        {0, 0, u"\u3042\u3042\u3042\u3042"},  // past a stop or not, by the font
        {0, 0, u"a"},
        {0, 0, u"    "},  // half a stop
        {3000, 0, u"\t"},
        {3001, 300, u"x\ty"},
    };
    AdvanceTable advances(memo->font(), memo->viewport());
    for (const Edit& edit : kEdits) {
        std::u16string line = start;
        porlak::memo::TextTree text{line};
        LineSegments segments = porlak::memo::segmentLine({&text, 0, line.size()}, 256, advances);
        line.replace(edit.at, edit.removed, edit.inserted);
        text.remove(edit.at, edit.removed);
        text.insert(edit.at, edit.inserted);
        const porlak::memo::LineText now{&text, 0, line.size()};
        LineSegments spliced = *porlak::memo::spliceSegments(&segments, edit.at, &segments, edit.at + edit.removed,
                                                             edit.at + edit.inserted.size(), true, now, 256, advances);
        LineSegments anew = porlak::memo::segmentLine(now, 256, advances);
        SCOPED_TRACE(testing::Message() << "edit " << (&edit - kEdits));
        expectSegmentsFit(spliced, line, advances);
        // Where the segments start is the kept ones' choice; where the pen is there, not.
        for (std::size_t k = 0; k < spliced.starts.size(); ++k)
            ASSERT_EQ(spliced.xs[k], advances.advanceOver(std::u16string_view(line).substr(0, spliced.starts[k]), 0))
                << "segment " << k;
        EXPECT_EQ(spliced.width, anew.width);
        EXPECT_EQ(spliced.tabs_end, anew.tabs_end);
    }
}

TEST(MemoFontTest, AMemoMadeWithAFontMeasuresThatFont)
{
    QWidget parent;
    QFont large = parent.font();
    large.setPixelSize(40);
    TextMemo memo(large, &parent);
    memo.setMemoText(u"ab\ncd");
    memo.resize(320, 200);
    parent.show();
    QApplication::processEvents();
    EXPECT_EQ(memo.font().pixelSize(), 40);
    EXPECT_EQ(memo.inputMethodQuery(Qt::ImCursorRectangle).toRect().height(), QFontMetrics(large).height());
}
