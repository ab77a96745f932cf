/*
 * Checks that wrapped rows, measured segments and shaped runs kept per line stay right when the
 * text under them changes. The table-driven tests fill the cache, change the tree with one
 * TextEdit, hand the cache the resulting LineEdit and compare what it now holds with work done
 * afresh. The tree has to change before the cache is told, because a Look reads lines from the
 * tree when called. The remaining tests cover shaped runs, dropping entries once full, and
 * composed text that is not in the tree.
 */
#include "advance_table.h"
#include "line_cache.h"
#include "line_wrap.h"
#include "text_tree.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using porlak::memo::AdvanceTable;
using porlak::memo::LineCache;
using porlak::memo::LineEdit;
using porlak::memo::LineSegments;
using porlak::memo::LineText;
using porlak::memo::TextTree;
using porlak::memo::WrappedLine;

// A line's end, as a column.
constexpr std::size_t kEnd = SIZE_MAX;

// An edit of the text: from a line and column to another gives way to `inserted`.
struct TextEdit {
    const char* name;
    // Positions refer to the text before the edit. The end is exclusive, so equal start and end
    // remove nothing.
    std::size_t line, column, end_line, end_column;
    std::u16string inserted;
};

// clang-format off
const TextEdit kEdits[] = {
    {"typing in a line",        2, 3,    2, 3, u"xyz"},
    {"deleting in a line",      4, 1,    4, 6, u""},
    {"a line break",            3, 4,    3, 4, u"\n"},
    {"joining two lines",       1, kEnd, 2, 0, u""},
    {"lines replaced by lines", 1, 2,    3, 5, u"one\ntwo\nthree"},
    {"several lines removed",   1, 3,    4, 2, u""},
    {"lines typed at the start", 0, 0,   0, 0, u"x\ny\n"},
};
// clang-format on

// Lines of different lengths, so that an entry that lands on the wrong line shows.
std::u16string linesOfText(std::size_t lines, std::size_t base)
{
    std::u16string text;
    for (std::size_t k = 0; k < lines; ++k) {
        if (k > 0)
            text += u'\n';
        // Line k has base + 37 * k units, so base 30 gives 30, 67, 104 and so on. Every sixth unit
        // is a space to wrap at, and the letters shift by one per line: "abcde ghijk", then "bcdef
        // hijkl".
        for (std::size_t i = 0; i < base + 37 * k; ++i)
            text += i % 6 == 5 ? u' ' : char16_t(u'a' + (i + k) % 26);
    }
    return text;
}

class LineCacheTest : public testing::Test {
protected:
    LineText lineText(std::size_t line) const { return {&text, text.lineStart(line), text.lineLength(line)}; }
    LineCache::Look look(bool wrap)
    {
        // The callback looks the line up in `text` each time it runs, so a Look sees whatever
        // edits were made before the call.
        return {[this](std::size_t line) { return lineText(line); }, wrap, {width, &advances, 1}};
    }

    // Applies the edit to the text and says where it lies in lines, as the memo does.
    LineEdit apply(const TextEdit& edit)
    {
        auto posOf = [&](std::size_t line, std::size_t column) {
            return column == kEnd ? text.lineEnd(line) : text.lineStart(line) + column;
        };
        std::size_t pos = posOf(edit.line, edit.column);
        std::size_t removed = posOf(edit.end_line, edit.end_column) - pos;
        // The removed text must be copied out before the tree changes, since its line breaks are
        // counted below.
        std::u16string gone = text.slice(pos, removed);
        LineEdit at;
        at.line = text.lineOf(pos);
        at.a = pos - text.lineStart(at.line);
        at.removed_lines = std::size_t(std::count(gone.begin(), gone.end(), u'\n'));
        at.added_lines = std::size_t(std::count(edit.inserted.begin(), edit.inserted.end(), u'\n'));
        // Column where a piece of text ends. Without a break it runs on from the edit's start;
        // otherwise only the units after the last break count. Replacing 1:2 to 3:5 with
        // "one\ntwo\nthree" gives a = 2, e = 5 and b = 13 - 7 - 1 = 5, with two lines removed and
        // two added.
        auto lastLine = [&](const std::u16string& s, std::size_t lines) {
            return lines == 0 ? at.a + s.size() : s.size() - s.rfind(u'\n') - 1;
        };
        at.e = lastLine(gone, at.removed_lines);
        at.b = lastLine(edit.inserted, at.added_lines);
        text.remove(pos, removed);
        text.insert(pos, edit.inserted);
        return at;
    }

    // Collects row starts in the form wrapLine returns them, so the two compare directly.
    std::vector<std::uint32_t> rowStarts(WrappedLine& rows, std::size_t line)
    {
        LineText line_text = lineText(line);
        std::vector<std::uint32_t> starts;
        std::int64_t count = rows.exactRowCount(line_text, look(true).measure);
        for (std::int64_t r = 0; r < count; ++r)
            starts.push_back(std::uint32_t(rows.rowByIndex(r, line_text, look(true).measure).start));
        return starts;
    }

    TextTree text;
    AdvanceTable advances{QFont(), nullptr};
    // Tied to the default font, so a row holds about as much text whichever font the machine has.
    qreal width = 40 * QFontMetricsF(QFont()).horizontalAdvance(QLatin1Char('a'));
    LineCache cache;
};

TEST_F(LineCacheTest, RowsAfterAnEditAreThoseOfAFreshWrap)
{
    for (const TextEdit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        text = TextTree(linesOfText(8, 30));
        cache.clear();
        // Wraps all lines first, so the edit meets kept entries both on the lines it touches and
        // on those after them.
        for (std::size_t line = 0; line < text.lineCount(); ++line)
            cache.rows(line, lineText(line), look(true).measure, 0);

        LineEdit at = apply(edit);
        std::vector<LineCache::Relaid> relaid = cache.edited(at, look(true));

        ASSERT_EQ(relaid.size(), at.added_lines == 0 ? 1u : 2u);
        EXPECT_EQ(relaid.front().line, at.line);
        EXPECT_EQ(relaid.back().line, at.line + at.added_lines);
        for (const LineCache::Relaid& line : relaid) {
            ASSERT_TRUE(line.rows);
            EXPECT_EQ(*line.rows,
                      std::int64_t(
                          wrapLine(text.slice(text.lineStart(line.line), text.lineLength(line.line)), width, advances)
                              .size()));
        }
        for (std::size_t line = 0; line < text.lineCount(); ++line) {
            std::u16string fresh = text.slice(text.lineStart(line), text.lineLength(line));
            EXPECT_EQ(rowStarts(cache.rows(line, lineText(line), look(true).measure, 0), line),
                      wrapLine(fresh, width, advances))
                << "line " << line;
        }
    }
}

TEST_F(LineCacheTest, SegmentsFollowTheirLinesThroughAnEdit)
{
    for (const TextEdit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        // The base puts every line above kWholeLine, so all of them have segments before the edit.
        text = TextTree(linesOfText(8, LineCache::kWholeLine + 100));
        cache.clear();
        bool made = false;
        for (std::size_t line = 0; line < text.lineCount(); ++line)
            cache.segments(line, lineText(line), advances, 0, &made);

        LineEdit at = apply(edit);
        for (const LineCache::Relaid& line : cache.edited(at, look(false)))
            EXPECT_EQ(line.width > 0, text.lineLength(line.line) > LineCache::kWholeLine) << "line " << line.line;
        for (std::size_t line = 0; line < text.lineCount(); ++line) {
            // Only long lines are drawn in segments; the lines an edit put between are new.
            if (text.lineLength(line) <= LineCache::kWholeLine)
                continue;
            // `made` is shared by all calls, so this relies on segments() clearing it when a kept
            // entry serves.
            const LineSegments& kept = cache.segments(line, lineText(line), advances, 0, &made);
            EXPECT_FALSE(made) << "line " << line << " was measured again";
            LineSegments fresh = segmentLine(lineText(line), LineCache::kSegment, advances);
            EXPECT_EQ(kept.length, fresh.length) << "line " << line;
            EXPECT_DOUBLE_EQ(kept.width, fresh.width) << "line " << line;
        }
    }
}

TEST_F(LineCacheTest, ShapedRunsOfEditedLinesGoAndLaterOnesMove)
{
    text = TextTree(linesOfText(7, 10));
    auto shaped = [&](std::size_t line) {
        return std::make_shared<QTextLayout>(QString::fromStdU16String(text.slice(text.lineStart(line), 4)));
    };
    auto joined = shaped(1), next = shaped(3), later = shaped(5);
    cache.keepLayout(1, 0, joined);
    cache.keepLayout(3, 0, next);
    cache.keepLayout(5, 0, later);

    cache.edited(apply(kEdits[3]), look(true));  // line 2 joins line 1

    // The run covers columns 0 to 4, well before the join at column 47, yet it must go with its
    // line.
    EXPECT_EQ(cache.layout(1, 0, 4), nullptr) << "the joined line keeps a stale run";
    EXPECT_EQ(cache.layout(2, 0, 4), next);
    EXPECT_EQ(cache.layout(4, 0, 4), later);
    EXPECT_EQ(cache.layout(5, 0, 4), nullptr);
    EXPECT_EQ(cache.layout(4, 0, 5), nullptr) << "a run of another length";
}

TEST_F(LineCacheTest, KeepsTheLinesNearestTheViewOnceFull)
{
    // One unit over kWholeLine is the shortest line that is drawn in segments.
    text = TextTree(linesOfText(1, LineCache::kWholeLine + 1));
    std::u16string line = text.text();
    std::u16string all;
    for (int k = 0; k < 1100; ++k)
        all += (k > 0 ? u"\n" : u"") + line;
    text = TextTree(all);
    bool made = false;
    for (std::size_t k = 0; k < text.lineCount(); ++k)
        cache.segments(k, lineText(k), advances, 0, &made);

    cache.segments(5, lineText(5), advances, 0, &made);
    EXPECT_FALSE(made) << "a line near the view was dropped";
    cache.segments(700, lineText(700), advances, 0, &made);
    EXPECT_TRUE(made) << "nothing was dropped";
}

TEST_F(LineCacheTest, TextBeingComposedRewrapsItsLine)
{
    text = TextTree(linesOfText(4, 60));
    cache.rows(2, lineText(2), look(true).measure, 0);
    std::u16string composing = u"\u304B\u3093\u3058 \u304B\u3093\u3058";
    LineCache::Look composed = look(true);
    composed.text = [&](std::size_t line) {
        LineText at = lineText(line);
        if (line == 2) {
            at.inserted = composing;
            at.inserted_at = 10;
            at.length += composing.size();
        }
        return at;
    };

    LineCache::Relaid relaid = cache.editedInLine(2, 10, 0, composing.size(), composed);

    // The reference is the same line with the insertion made in a plain string.
    std::u16string shown = text.slice(text.lineStart(2), text.lineLength(2));
    shown.insert(10, composing);
    std::vector<std::uint32_t> fresh = wrapLine(shown, width, advances);
    ASSERT_TRUE(relaid.rows);
    EXPECT_EQ(*relaid.rows, std::int64_t(fresh.size()));
    // rowStarts() would read the bare line from the tree, so the rows are collected here with the
    // composed text.
    WrappedLine& rows = cache.rows(2, composed.text(2), composed.measure, 0);
    std::vector<std::uint32_t> starts;
    for (std::int64_t r = 0; r < rows.exactRowCount(composed.text(2), composed.measure); ++r)
        starts.push_back(std::uint32_t(rows.rowByIndex(r, composed.text(2), composed.measure).start));
    EXPECT_EQ(starts, fresh);
}

}  // namespace
