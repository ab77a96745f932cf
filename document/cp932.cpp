#include "cp932.h"

#include "cp932_tables.h"

#include <array>

namespace porlak::cp932 {
namespace {

constexpr std::array<signed char, 256> make_lead_indexes()
{
    std::array<signed char, 256> indexes{};
    for (int b = 0; b < 256; ++b)
        indexes[b] = static_cast<signed char>(lead_index(static_cast<unsigned char>(b)));
    return indexes;
}
constexpr std::array<signed char, 256> kLeadIndexes = make_lead_indexes();

constexpr bool is_trail_byte(unsigned b)
{
    return b >= kFirstTrail && b <= kLastTrail && b != 0x7F;
}

char16_t* put_code_point(char16_t* out, char32_t c)
{
    if (c < 0x10000) {
        *out++ = char16_t(c);
    } else {
        *out++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
        *out++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    return out;
}

char16_t* put_mark(char16_t* out, unsigned byte)
{
    *out++ = kMarkCharacter;
    return put_code_point(out, variation_selector(int(byte) + 1));
}

// A pair that is no plain character: another code of a character, an unassigned pair,
// or a lead byte before a byte that can't trail it. At most 6 units.
char16_t* decode_odd_pair(char16_t* out, int index, unsigned lead, unsigned trail)
{
    if (is_trail_byte(trail)) {
        std::size_t slot = std::size_t(index) * 256 + trail;
        if (int rank = tables().other_code_rank[slot]) {
            *out++ = kPairCharacters[index][trail - kFirstTrail];
            return put_code_point(out, kDuplicateSelectors[rank - 1]);
        }
        out = put_mark(out, lead);
        return put_mark(out, trail);
    }
    out = put_mark(out, lead);
    // The byte belongs to the pair, so a CR or LF here is no line break.
    if (trail == '\r' || trail == '\n' || trail >= 0xFD)
        return put_mark(out, trail);
    *out++ = char16_t(trail);
    return out;
}

// The byte a selector names when it follows the mark, or -1.
int marked_byte(std::u16string_view text, std::size_t selector)
{
    if (selector >= text.size())
        return -1;
    char16_t u = text[selector];
    if (u >= 0xFE00 && u <= 0xFE0F)
        return u - 0xFE00;
    if (u == 0xDB40 && selector + 1 < text.size()) {
        char16_t low = text[selector + 1];
        if (low >= 0xDD00 && low <= 0xDDEF)
            return low - 0xDD00 + 16;
    }
    return -1;
}

// The other code that a duplicate selector at text[i] names for the character before
// it, or kNoCode.
std::uint16_t other_code(std::u16string_view text, std::size_t i)
{
    if (text[i] != 0xDB40 || i + 1 >= text.size())
        return kNoCode;
    const std::uint16_t* others = tables().other_codes[text[i - 1]];
    for (int k = 0; k < kMaxOtherCodes; ++k)
        if (text[i + 1] == char16_t(0xDC00 + ((kDuplicateSelectors[k] - 0x10000) & 0x3FF)))
            return others[k];
    return kNoCode;
}

std::size_t line_of(std::u16string_view text, std::size_t index)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < index; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

EncodeError unencodable(std::u16string_view text, std::size_t i)
{
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    return EncodeError{c, line_of(text, i)};
}

}  // namespace

std::u16string decode(std::string_view bytes)
{
    const Tables& t = tables();
    std::u16string out(bytes.size() + 16, u'\0');
    char16_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // The fast path, in runs of pairs and runs of single bytes: each loop's branch is
        // predictable inside a run, so the next position needn't wait for the table.
        // No step writes more units than it reads bytes, so the room left in out never
        // shrinks below the bytes left.
        while (end - p >= 2) {
            unsigned b = p[0];
            if (t.is_lead[b]) {
                char16_t c = t.pair_character[t.row[b] + p[1]];
                if (c == 0)
                    break;
                *o++ = c;
                p += 2;
            } else {
                char16_t c = t.single_character[b];
                if (c == 0)
                    break;
                *o++ = c;
                ++p;
            }
        }
        if (p == end)
            break;
        // The slow path writes at most six units for one or two bytes.
        if (std::size_t(out.data() + out.size() - o) < std::size_t(end - p) + 6) {
            std::size_t used = std::size_t(o - out.data());
            out.resize(out.size() + out.size() / 2 + 16);
            o = out.data() + used;
        }
        unsigned b = *p;
        if (b == '\r') {
            *o++ = u'\n';
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
        } else if (t.is_lead[b]) {
            if (p + 1 == end) {
                o = put_mark(o, b);
                ++p;
            } else {
                char16_t c = t.pair_character[t.row[b] + p[1]];
                o = c ? (*o = c, o + 1) : decode_odd_pair(o, kLeadIndexes[b], b, p[1]);
                p += 2;
            }
        } else if (b == 0 || t.single_character[b]) {
            *o++ = t.single_character[b];
            ++p;
        } else {
            o = put_mark(o, b);
            ++p;
        }
    }
    out.resize(std::size_t(o - out.data()));
    return out;
}

std::variant<std::string, EncodeError> encode(std::u16string_view text)
{
    const Tables& t = tables();
    // Each unit yields at most two bytes.
    std::string out(text.size() * 2, '\0');
    char* o = out.data();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t code = t.code[text[i]];
        if (code != kNoCode) [[likely]] {
            // Both bytes are stored, and the pointer moves by one for a single byte.
            bool two = code > 0xFF;
            o[0] = char(two ? code >> 8 : code);
            o[1] = char(code);
            o += 1 + two;
            continue;
        }
        char16_t u = text[i];
        if (u == '\r') {
            *o++ = '\r';
            *o++ = '\n';
            if (i + 1 < n && text[i + 1] == '\n')
                ++i;
        } else if (u == kMarkCharacter) {
            int byte = marked_byte(text, i + 1);
            if (byte < 0)
                return unencodable(text, i);
            *o++ = char(byte);
            i += text[i + 1] == 0xDB40 ? 2 : 1;
        } else if (std::uint16_t other = i > 0 ? other_code(text, i) : kNoCode; other != kNoCode) {
            // The character before was written with its preferred code, always two bytes.
            o[-2] = char(other >> 8);
            o[-1] = char(other);
            ++i;
        } else {
            return unencodable(text, i);
        }
    }
    out.resize(std::size_t(o - out.data()));
    return out;
}

}  // namespace porlak::cp932
