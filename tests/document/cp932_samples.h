#pragma once

#include "codec/cp932.h"
#include "codec/cp932_bytes.h"
#include "codec/utf16.h"

#include <string>

// Texts the codec's tests share.
namespace porlak::cp932::samples {

// Every single byte and every pair a lead byte can start, one after another: each pair
// stays a pair whatever its second byte, so the string parses as the codes it lists.
inline std::string every_code()
{
    std::string bytes;
    for (unsigned b = 0; b < 256; ++b)
        if (!is_lead_byte(static_cast<unsigned char>(b)))
            bytes += char(b);
    for (int index = 0; index < kLeadCount; ++index)
        for (unsigned trail = 0; trail < 256; ++trail)
            bytes += {char(lead_byte(index)), char(trail)};
    return bytes;
}

inline std::u16string selector_text(char32_t selector)
{
    std::u16string text;
    append_code_point(text, selector);
    return text;
}

// The mark that carries the byte.
inline std::u16string mark(unsigned byte)
{
    return kMarkCharacter + selector_text(variation_selector(int(byte) + 1));
}

}  // namespace porlak::cp932::samples
