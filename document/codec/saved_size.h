#pragma once

#include <cstdint>
#include <string_view>

namespace porlak::cp932 {

// The bytes a file takes once its text is saved back: the same bytes but for every line
// break the decoder sees (a CR LF, a lone CR or LF, not one right after a lead byte),
// which is written as CR LF. The same as the encoded size of the decoded text, counted on
// the bytes, so that a load can tell whether the text fits before it is decoded.
std::uint64_t saved_size(std::string_view bytes);

}  // namespace porlak::cp932
