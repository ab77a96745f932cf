#pragma once

#include "codec/chunk_threads.h"
#include "codec/cp932.h"
#include "codec/round_trip.h"

#include <optional>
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

// One thread (with the page warmer's help), the whole input in one go.
std::u16string decode(std::string_view bytes, Path path, Pages pages = Pages::warmed_ahead);
Result<std::string, EncodeError> encode(std::u16string_view text, Path path, Pages pages = Pages::warmed_ahead);

// Cut into chunks of about split.chunk bytes or units on split.threads threads; one thread,
// as above, where that leaves a single chunk or a single thread.
std::u16string decode(std::string_view bytes, Path path, Split split);
Result<std::string, EncodeError> encode(std::span<const std::u16string_view> pieces, Path path, Split split);
BasicStatus<RoundTripError> check_round_trip(std::span<const std::u16string_view> pieces, std::string_view bytes,
                                             Split split);

// The bytes as one chunk, decoded straight into a room of as many units as they have
// characters, as decoding on many threads does where the path counts characters fast;
// nothing where a character takes more than one unit, or the path has no count.
std::optional<std::u16string> decode_counted(std::string_view bytes, Path path);

}  // namespace porlak::cp932
