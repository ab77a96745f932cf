#include "line_geometry.h"

#include "advance_table.h"
#include "text_tree.h"
#include "wrap_rules.h"

#include <algorithm>
#include <cmath>

namespace porlak::memo {

namespace {

// Where the row after the one that starts at `start` begins, or the line's end when the
// rest fits. Looks at nothing before `start`, which is what lets a rewrap stop early.
std::size_t nextRowStart(std::u16string_view line, std::size_t start, qreal width, AdvanceTable& advances)
{
    qreal x = 0;
    for (std::size_t i = start; i < line.size();) {
        std::size_t units;
        char32_t c = codePointAt(line, i, &units);
        qreal advance = c == U'\t' ? (std::floor(x / advances.tabStop() + 1e-6) + 1) * advances.tabStop() - x
                                   : advances.of(c);
        if (i > start && x + advance > width && advance > 0 && !hangsAtRowEnd(c)) {
            // Looking back only on overflow keeps the common path to one lookup a character.
            std::size_t cut = i;
            while (cut > start && !mayWrapBefore(line, cut))
                --cut;
            if (cut == start && isClusterStart(line, i))
                cut = i;
            if (cut > start)
                return cut;
        }
        x += advance;
        i += units;
    }
    return line.size();
}

}  // namespace

std::vector<std::uint32_t> wrapLine(std::u16string_view line, qreal width, AdvanceTable& advances)
{
    std::vector<std::uint32_t> rows{0};
    for (std::size_t start = 0; (start = nextRowStart(line, start, width, advances)) < line.size();)
        rows.push_back(std::uint32_t(start));
    return rows;
}

std::vector<std::uint32_t> rewrapLine(std::u16string_view line, const std::vector<std::uint32_t>& old_rows,
                                      std::size_t from, std::size_t removed, std::size_t inserted, qreal width,
                                      AdvanceTable& advances)
{
    // A row's break can depend on text up to a row past its end (spaces hang), so the two
    // rows before the edited one are wrapped again as well.
    std::size_t edited = std::size_t(std::upper_bound(old_rows.begin(), old_rows.end(), std::uint32_t(from)) -
                                     old_rows.begin()) - 1;
    std::size_t keep = edited >= 2 ? edited - 2 : 0;
    std::vector<std::uint32_t> rows(old_rows.begin(), old_rows.begin() + std::ptrdiff_t(keep) + 1);
    auto delta = std::int64_t(inserted) - std::int64_t(removed);
    std::size_t edit_end = from + inserted;
    for (std::size_t start = rows.back(); (start = nextRowStart(line, start, width, advances)) < line.size();) {
        if (start >= edit_end) {
            auto old = std::uint32_t(std::int64_t(start) - delta);
            auto it = std::lower_bound(old_rows.begin(), old_rows.end(), old);
            if (it != old_rows.end() && *it == old) {
                for (; it != old_rows.end(); ++it)
                    rows.push_back(std::uint32_t(std::int64_t(*it) + delta));
                return rows;
            }
        }
        rows.push_back(std::uint32_t(start));
    }
    return rows;
}

std::u16string LineText::slice(std::size_t from, std::size_t to) const
{
    return text->slice(start + from, to - from);
}

namespace {

// Reads a line forward through a window of its text.
class LineReader {
public:
    explicit LineReader(const LineText& line) : line_(line) {}

    // Columns [from, to) of the line; the view lasts until the next call.
    std::u16string_view get(std::size_t from, std::size_t to)
    {
        if (from < start_ || to > start_ + window_.size()) {
            start_ = from;
            window_ = line_.slice(from, std::min(line_.length, std::max(to, from + kWindow)));
        }
        return std::u16string_view(window_).substr(from - start_, to - from);
    }

private:
    static constexpr std::size_t kWindow = std::size_t(1) << 16;
    const LineText& line_;
    std::u16string window_;
    std::size_t start_ = 0;
};

// Segments of [at, to) of the line from pen position x, appended; the pen position after
// them, or nothing when the text holds a tab.
std::optional<qreal> appendSegments(LineSegments& segments, LineReader& reader, std::size_t at, std::size_t to,
                                    qreal x, std::size_t length, AdvanceTable& advances, bool stop_at_tab)
{
    while (at < to) {
        segments.starts.push_back(std::uint32_t(at));
        segments.xs.push_back(x);
        std::size_t end = std::min(to, at + length);
        // The window reaches a little past the end so that a cluster there is seen whole.
        std::size_t reach = std::min(to, end + 64);
        std::u16string_view text = reader.get(at, reach);
        while (end < to && !isClusterStart(text, end - at))
            ++end;
        std::u16string_view piece = text.substr(0, end - at);
        if (piece.find(u'\t') != std::u16string_view::npos) {
            if (stop_at_tab)
                return std::nullopt;
            segments.tabs = true;
        }
        x = advances.advanceOver(piece, x);
        at = end;
    }
    return x;
}

}  // namespace

LineSegments segmentLine(const LineText& line, std::size_t length, AdvanceTable& advances)
{
    LineSegments segments;
    segments.length = line.length;
    LineReader reader(line);
    if (line.length == 0) {
        segments.starts.push_back(0);
        segments.xs.push_back(0);
        return segments;
    }
    segments.width = *appendSegments(segments, reader, 0, line.length, 0, length, advances, false);
    return segments;
}

std::optional<LineSegments> spliceSegments(const LineSegments* head, std::size_t a, const LineSegments* tail,
                                           std::size_t e, std::size_t b, const LineText& now, std::size_t length,
                                           AdvanceTable& advances)
{
    if (!head && !tail)
        return std::nullopt;
    if ((head && head->tabs) || (tail && tail->tabs) || now.length == 0)
        return segmentLine(now, length, advances);
    LineSegments out;
    out.length = now.length;
    // Segments that end before a, and start after e, hold none of the edit nor anything
    // next to it, so a cluster that the edit joins or parts is never cut between two.
    std::size_t gap_start = 0;
    qreal x = 0;
    if (head) {
        for (std::size_t k = 0; k < head->starts.size(); ++k) {
            std::size_t end = k + 1 < head->starts.size() ? head->starts[k + 1] : head->length;
            if (end >= a)
                break;
            out.starts.push_back(head->starts[k]);
            out.xs.push_back(head->xs[k]);
            gap_start = end;
            x = k + 1 < head->starts.size() ? head->xs[k + 1] : head->width;
        }
    }
    std::size_t first_kept = tail ? std::size_t(std::upper_bound(tail->starts.begin(), tail->starts.end(),
                                                                 std::uint32_t(e)) - tail->starts.begin())
                                  : 0;
    bool keeps_tail = tail && first_kept < tail->starts.size();
    std::size_t gap_end = keeps_tail ? tail->starts[first_kept] - e + b : now.length;
    LineReader reader(now);
    std::optional<qreal> end_x = appendSegments(out, reader, gap_start, gap_end, x, length, advances, true);
    if (!end_x)
        return segmentLine(now, length, advances);
    if (keeps_tail) {
        qreal shift = *end_x - tail->xs[first_kept];
        for (std::size_t k = first_kept; k < tail->starts.size(); ++k) {
            out.starts.push_back(std::uint32_t(tail->starts[k] - e + b));
            out.xs.push_back(tail->xs[k] + shift);
        }
        out.width = tail->width + shift;
    } else {
        out.width = *end_x;
    }
    return out;
}

}  // namespace porlak::memo
