#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <QtGlobal>

namespace porlak::memo {

class AdvanceTable;

// Where each row of a line starts when the line wraps at `width` pixels (the first is 0).
// Rows break greedily at the last place mayWrapBefore allows, or, in a run with no such
// place, before the cluster that no longer fits; spaces hang past the edge.
std::vector<std::uint32_t> wrapLine(std::u16string_view line, qreal width, AdvanceTable& advances);

// A line too long to shape whole is drawn as segments of about `length` units, each
// shaped on its own at the pen position the characters before it reach.
struct LineSegments {
    std::vector<std::uint32_t> starts;
    std::vector<qreal> xs;
    qreal width = 0;
};
LineSegments segmentLine(std::u16string_view line, std::size_t length, AdvanceTable& advances);

}  // namespace porlak::memo
