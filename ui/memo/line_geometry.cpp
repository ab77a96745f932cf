#include "line_geometry.h"

#include "advance_table.h"
#include "wrap_rules.h"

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

LineSegments segmentLine(std::u16string_view line, std::size_t length, AdvanceTable& advances)
{
    LineSegments segments;
    qreal x = 0;
    std::size_t at = 0;
    while (at < line.size() || segments.starts.empty()) {
        segments.starts.push_back(std::uint32_t(at));
        segments.xs.push_back(x);
        std::size_t end = std::min(line.size(), at + length);
        while (end < line.size() && !isClusterStart(line, end))
            ++end;
        x = advances.advanceOver(line.substr(at, end - at), x);
        at = end;
    }
    segments.width = x;
    segments.tabs = line.find(u'\t') != std::u16string_view::npos;
    return segments;
}

bool resegmentLine(LineSegments& segments, std::u16string_view line, std::size_t from, std::size_t removed,
                   std::size_t inserted, std::size_t length, AdvanceTable& advances)
{
    if (segments.tabs || std::u16string_view(line.substr(from, inserted)).find(u'\t') != std::u16string_view::npos)
        return false;
    auto& starts = segments.starts;
    std::size_t k = std::size_t(std::upper_bound(starts.begin(), starts.end(), std::uint32_t(from)) -
                                starts.begin()) - 1;
    std::size_t old_end = k + 1 < starts.size() ? starts[k + 1] : line.size() + removed - inserted;
    // Edits at a segment's edges could join characters across it.
    bool last = k + 1 == starts.size();
    if (from == starts[k] || (!last && from + removed >= old_end))
        return false;
    std::size_t new_end = old_end + inserted - removed;
    if (new_end - starts[k] > 4 * length)
        return false;
    qreal old_width = (last ? segments.width : segments.xs[k + 1]) - segments.xs[k];
    qreal new_width = advances.advanceOver(line.substr(starts[k], new_end - starts[k]), 0);
    qreal shift = new_width - old_width;
    auto delta = std::int64_t(inserted) - std::int64_t(removed);
    for (std::size_t j = k + 1; j < starts.size(); ++j) {
        starts[j] = std::uint32_t(std::int64_t(starts[j]) + delta);
        segments.xs[j] += shift;
    }
    segments.width += shift;
    return true;
}

}  // namespace porlak::memo
