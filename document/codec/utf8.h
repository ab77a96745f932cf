#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace porlak {

// One code point as UTF-8 (a lone surrogate as its three-byte form, for messages only).
std::string utf8_of(char32_t c);

// How messages name a code point: "U+0061", and with the character itself "“a” (U+0061)".
std::string code_point_name(char32_t c);
std::string quoted_character(char32_t c);

// UTF-16 to UTF-8, surrogate pairs joined (a lone surrogate as its three-byte form, for
// messages only).
std::string utf8_from_utf16(std::u16string_view text);

// Strict UTF-8 to UTF-16: nothing when the bytes are not valid UTF-8.
std::optional<std::u16string> utf16_from_utf8(std::string_view bytes);

}  // namespace porlak
