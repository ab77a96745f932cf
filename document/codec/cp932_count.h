#pragma once

#include <cstddef>

// Counting the characters of a stretch of bytes without decoding them: every plain character
// decodes to one unit, so the count tells where each chunk of a text decoded on many threads
// starts, before any is decoded.
namespace porlak::cp932 {

// The characters of [p, end), read from a character's start: a lead-range byte with the byte
// after it, and a CR with the LF after it, are one character each; any other byte is one.
using CountRun = std::size_t (*)(const unsigned char* p, const unsigned char* end);

#if defined(__x86_64__)
// Needs AVX2, BMI and POPCNT.
std::size_t count_characters_avx2(const unsigned char* p, const unsigned char* end);
#endif

}  // namespace porlak::cp932
