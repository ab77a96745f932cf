/*
 * Turns each line break of code page text into CR LF. A first scan finds out whether anything
 * needs changing, and if not the text is returned as it came. Both passes step over the byte after
 * a lead byte, so it is not taken for a break.
 */
#include "line_breaks.h"

namespace porlak {
namespace {

// True when the text has a lone CR or a lone LF outside a two-byte character.
bool needs_change(const std::string& bytes, CodePage code_page)
{
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (code_page.is_lead_byte(b)) {
            ++i;
        } else if (b == '\r') {
            if (i + 1 == n || bytes[i + 1] != '\n')
                return true;
            // Skips the LF of a pair, which would otherwise count as a lone one.
            ++i;
        } else if (b == '\n') {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string normalise_line_breaks(std::string bytes, CodePage code_page)
{
    if (!needs_change(bytes, code_page))
        return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8 + 16);
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        char c = bytes[i];
        if (code_page.is_lead_byte(static_cast<unsigned char>(c))) {
            out += c;
            // A lead byte at the very end is copied alone.
            if (i + 1 < n)
                out += bytes[++i];
        } else if (c == '\r') {
            out += "\r\n";
            if (i + 1 < n && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace porlak
