#pragma once

#include "cp932.h"

#include <vector>

// The codec's inner loops. decode and encode run the fastest one the processor offers;
// every path gives exactly the same result, and the portable loop is the reference the
// others are held to.
namespace porlak::cp932 {

enum class Path { portable, sse2, avx2 };

// The paths this processor can run, the portable loop first and the fastest last.
std::vector<Path> available_paths();

const char* path_name(Path path);

std::u16string decode(std::string_view bytes, Path path);
std::variant<std::string, EncodeError> encode(std::u16string_view text, Path path);

}  // namespace porlak::cp932
