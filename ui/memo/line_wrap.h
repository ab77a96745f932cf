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

// The rows again after [from, from + removed) of the line gave way to `inserted` units.
// Rows well before the edit stay; wrapping resumes shortly before it and stops as soon as
// a row starts where an old one did, past the edit, because every later row follows.
std::vector<std::uint32_t> rewrapLine(std::u16string_view line, const std::vector<std::uint32_t>& old_rows,
                                      std::size_t from, std::size_t removed, std::size_t inserted, qreal width,
                                      AdvanceTable& advances);

}  // namespace porlak::memo
