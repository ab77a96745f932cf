#pragma once

#include "codec/cp932_paths.h"
#include "codec/cp932_runs.h"

#include <string_view>

// The codec's loops over one stretch of input, for the conversions that cut a text into
// chunks and run them on many threads.
namespace porlak::cp932 {

struct Runs {
    DecodeRun decode;
    EncodeRun encode;
};

Runs runs_of(Path path);
Path fastest_path();

// Decodes the bytes before block_end (the last character may end a byte past it, before
// end). False, with p and o where it stopped, when a step may need more room than is left
// before room_end: three units a byte left always do.
bool decode_up_to(DecodeRun run, const unsigned char*& p, const unsigned char* block_end, const unsigned char* end,
                  char16_t*& o, const char16_t* room_end, const Tables& t);

// Encodes the units of text before block_end (a CR LF or a mark may end a unit past it),
// two bytes a unit at most. False, with u at it, at a unit that has no code.
bool encode_up_to(EncodeRun run, std::u16string_view text, const char16_t*& u, const char16_t* block_end, char*& o,
                  const Tables& t);

}  // namespace porlak::cp932
