#pragma once

#include "line_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QtGlobal>

namespace porlak::memo {

class AdvanceTable;

// A line too long to shape whole is drawn as segments of about `length` units, each
// shaped on its own at the pen position the characters before it reach.
struct LineSegments {
    std::vector<std::uint32_t> starts;
    std::vector<qreal> xs;
    qreal width = 0;
    std::size_t length = 0;  // of the line
    // Columns from here on hold no tab. A tab goes to a stop that depends on the pen
    // position, so segments before it can't just shift with an edit before them.
    std::size_t tabs_end = 0;
};
LineSegments segmentLine(const LineText& line, std::size_t length, AdvanceTable& advances);

// The segments of a line after an edit, made from those of the lines it came from: the
// line's columns [0, a) are `head`'s, and its columns from b on are `tail`'s from e on
// (head and tail may be one line edited in place, or missing). Segments clear of the edit
// are kept, later ones shifted; only the text between them is measured again, and with
// tabs after the edit on to the first segment that starts where it did or whole tab stops
// away (a tab reached the stop it reached before, or one as many stops on, and from there
// on every position holds or moves by as much). With
// `take`, the sources' storage may be taken over, leaving them empty. Nothing when neither
// is known.
std::optional<LineSegments> spliceSegments(LineSegments* head, std::size_t a, LineSegments* tail, std::size_t e,
                                           std::size_t b, bool take, const LineText& now, std::size_t length,
                                           AdvanceTable& advances);

}  // namespace porlak::memo
