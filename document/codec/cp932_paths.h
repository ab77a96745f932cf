#pragma once

#include "codec/cp932.h"

#include <vector>

// The codec's inner loops. decode and encode run the fastest one the processor offers;
// every path gives exactly the same result, and the portable loop is the reference the
// others are held to.
namespace porlak::cp932 {

enum class Path { portable, sse2, avx2 };

// Whether the pages of a big result are faulted in ahead of the loop by a helper thread
// (see PageWarmer), as decode and encode do, or by the loop as it writes them.
enum class Pages { warmed_ahead, as_written };

// The paths this processor can run, the portable loop first and the fastest last.
std::vector<Path> available_paths();

const char* path_name(Path path);

std::u16string decode(std::string_view bytes, Path path, Pages pages = Pages::warmed_ahead);
Result<std::string, EncodeError> encode(std::u16string_view text, Path path, Pages pages = Pages::warmed_ahead);

}  // namespace porlak::cp932
