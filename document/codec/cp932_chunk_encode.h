#pragma once

#include "codec/cp932_paths.h"
#include "codec/piece_text.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

// Encoding a chunk of a text in pieces on its own, for a save that makes its bytes a chunk at
// a time.
namespace porlak::cp932 {

// The loops store up to this many bytes past what they have written (a block of units that
// turns out to need the general step is stored whole first).
inline constexpr std::size_t kStoredPast = 32;

struct ChunkEncoding {
    char* end;
    std::optional<std::size_t> error;  // the place of the first unit that has no code
};

// Encodes [begin, end) of the text, places where encode can cut it, into out, which has room
// for two bytes a unit and kStoredPast more: up to its end, or to the first unit that has no
// code.
ChunkEncoding encode_into(const PieceText& text, std::size_t begin, std::size_t end, char* out, Path path);

}  // namespace porlak::cp932
