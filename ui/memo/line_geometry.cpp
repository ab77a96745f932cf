#include "line_geometry.h"

#include "advance_table.h"
#include "wrap_rules.h"

#include <cmath>

namespace porlak::memo {

std::vector<std::uint32_t> wrapLine(std::u16string_view line, qreal width, AdvanceTable& advances)
{
    std::vector<std::uint32_t> rows{0};
    std::size_t start = 0;
    qreal x = 0;
    for (std::size_t i = 0; i < line.size();) {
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
            if (cut > start) {
                rows.push_back(std::uint32_t(cut));
                start = cut;
                i = cut;
                x = 0;
                continue;
            }
        }
        x += advance;
        i += units;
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
    return segments;
}

}  // namespace porlak::memo
