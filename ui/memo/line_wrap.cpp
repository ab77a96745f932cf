#include "line_wrap.h"

#include "advance_table.h"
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
        qreal advance = c == U'\t' ? advances.nextTabStop(x) - x : advances.of(c);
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
    std::size_t edited =
        std::size_t(std::upper_bound(old_rows.begin(), old_rows.end(), std::uint32_t(from)) - old_rows.begin()) - 1;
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

}  // namespace porlak::memo
