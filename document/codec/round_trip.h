#pragma once

#include "failure.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Whether bytes written for a text load back as that text.
//
// The codec writes a replacement mark as the byte it names and a duplicate selector as
// its character's other code wherever they stand, so an edit next to a mark, or a mark
// pasted from elsewhere, can give bytes that load as something else: a lone lead byte
// joins the character typed after it. A save must write only bytes that load as what the
// memo shows.
namespace porlak::cp932 {

struct RoundTripError {
    std::size_t line;    // counted from 1
    std::string reason;  // what is wrong, naming the line
};

// Checks that decode(bytes), where bytes == encode(text), gives back text exactly, but
// for line breaks (CR LF and a lone CR load as U+000A) and the characters that load as
// the code page's own character for their code (U+301C as U+FF5E, U+00A5 as U+005C, and
// so on): ok() when it does, else the first place where it does not, named. Decodes a
// block at a time, so it needs little memory beyond its arguments; a big text is checked
// on all cores at once.
BasicStatus<RoundTripError> check_round_trip(std::u16string_view text, std::string_view bytes);

// The same for a text held in pieces, read as one text (a piece may end anywhere); bytes
// are what encode(pieces) wrote.
BasicStatus<RoundTripError> check_round_trip(std::span<const std::u16string_view> pieces, std::string_view bytes);

}  // namespace porlak::cp932
