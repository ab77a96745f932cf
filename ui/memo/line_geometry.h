#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QtGlobal>

namespace porlak::memo {

class AdvanceTable;
class TextTree;

// One line of the text, read a part at a time so that no line is ever copied whole; with
// text that shows in it though it is no part of the text (being composed), at a column.
struct LineText {
    LineText(const TextTree* text, std::size_t start, std::size_t length) : text(text), start(start), length(length) {}
    const TextTree* text = nullptr;
    std::size_t start = 0;   // where the line starts in the text
    std::size_t length = 0;  // with what is inserted
    std::u16string_view inserted;
    std::size_t inserted_at = 0;
    // Columns [from, to) of the line.
    std::u16string slice(std::size_t from, std::size_t to) const;
};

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

// A line too long to shape whole is drawn as segments of about `length` units, each
// shaped on its own at the pen position the characters before it reach.
struct LineSegments {
    std::vector<std::uint32_t> starts;
    std::vector<qreal> xs;
    qreal width = 0;
    std::size_t length = 0;  // of the line
    bool tabs = false;       // tabs depend on the pen position, so later segments can't just shift
};
LineSegments segmentLine(const LineText& line, std::size_t length, AdvanceTable& advances);

// The segments of a line after an edit, made from those of the lines it came from: the
// line's columns [0, a) are `head`'s, and its columns from b on are `tail`'s from e on
// (head and tail may be one line edited in place, or missing). Segments clear of the edit
// are kept, later ones shifted; only the text between them is measured again. With
// `take`, the sources' storage may be taken over, leaving them empty. Nothing when neither
// is known.
std::optional<LineSegments> spliceSegments(LineSegments* head, std::size_t a, LineSegments* tail, std::size_t e,
                                           std::size_t b, bool take, const LineText& now, std::size_t length,
                                           AdvanceTable& advances);

}  // namespace porlak::memo
