/*
 * Converts between UTF-16 and UTF-8 and words code points for messages. Encoding goes one code
 * point at a time through utf8_of, which checks nothing; decoding checks each sequence in full
 * before appending it, and one bad byte discards the whole result.
 */
#include "codec/utf8.h"

#include "codec/utf16.h"

#include <cstdio>

namespace porlak {

std::string utf8_of(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string code_point_name(char32_t c)
{
    // At most eight hex digits, so 11 bytes with the prefix and the NUL always fit.
    char out[16];
    std::snprintf(out, sizeof out, "U+%04X", unsigned(c));
    return out;
}

std::string quoted_character(char32_t c)
{
    return "\u201C" + utf8_of(c) + "\u201D (" + code_point_name(c) + ")";
}

std::string utf8_from_utf16(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = code_point_at(text, i);
        out += utf8_of(c);
        // A joined pair took two units, so the index also passes its low surrogate.
        i += c >= 0x10000;
    }
    return out;
}

std::optional<std::u16string> utf16_from_utf8(std::string_view bytes)
{
    std::u16string out;
    // No sequence yields more units than it has bytes, so the string never regrows.
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        unsigned b = *p++;
        char32_t c;
        int more;
        char32_t least;
        if (b < 0x80) {
            out += char16_t(b);
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F, more = 1, least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F, more = 2, least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07, more = 3, least = 0x10000;
        } else {
            return std::nullopt;
        }
        if (end - p < more)
            return std::nullopt;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (p[i] & 0x3F);
        }
        p += more;
        // E0 80 AF gives 0x2F, below its least of 0x800, so the overlong form is refused; F4 90 80
        // 80 gives 0x110000, past the last code point.
        if (c < least || c > 0x10FFFF || is_surrogate(c))
            return std::nullopt;
        append_code_point(out, c);
    }
    return out;
}

}  // namespace porlak
