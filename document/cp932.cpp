#include "cp932.h"

#include "cp932_tables.h"

#include <algorithm>

namespace porlak::cp932 {
namespace {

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

// Decodes from p until the fast path meets a byte it doesn't handle or fewer than
// four bytes are left; returns the new positions through p and o. The loops run in runs
// of pairs and of single bytes, where their branches are predictable, so the next
// position never waits for a table load. Writes at most one unit per byte read.
void decode_fast(const unsigned char*& p, const unsigned char* end, char16_t*& o, const Tables& t)
{
    const std::uint16_t* row = t.row;
    const char16_t* pair = t.pair_character;
    const char16_t* single = t.single_character;
    while (end - p >= 4) {
        while (end - p >= 4) {
            unsigned r0 = row[p[0]], r1 = row[p[2]];
            if (!r0 || !r1)
                break;
            char16_t c0 = pair[r0 + p[1]], c1 = pair[r1 + p[3]];
            if (!c0 || !c1)
                break;
            o[0] = c0;
            o[1] = c1;
            o += 2;
            p += 4;
        }
        while (end - p >= 4) {
            unsigned r = row[p[0]];
            if (!r)
                break;
            char16_t c = pair[r + p[1]];
            if (!c)
                return;
            *o++ = c;
            p += 2;
        }
        while (end - p >= 4) {
            unsigned b0 = p[0], b1 = p[1];
            if (row[b0] | row[b1])
                break;
            char16_t c0 = single[b0], c1 = single[b1];
            if (!c0 || !c1)
                break;
            o[0] = c0;
            o[1] = c1;
            o += 2;
            p += 2;
        }
        if (end - p < 4)
            return;
        unsigned b = p[0];
        if (row[b])
            continue;
        char16_t c = single[b];
        if (!c)
            return;
        *o++ = c;
        ++p;
    }
}

// One step of the general decoder: one or two bytes, at most six units.
void decode_step(const unsigned char*& p, const unsigned char* end, char16_t*& o, const Tables& t)
{
    unsigned b = *p;
    if (b == '\r') {
        *o++ = u'\n';
        p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
    } else if (t.row[b]) {
        if (p + 1 == end) {
            o = put_mark(o, b);
            ++p;
        } else {
            char16_t c = t.pair_character[t.row[b] + p[1]];
            o = c ? (*o = c, o + 1) : decode_odd_pair(o, lead_index(static_cast<unsigned char>(b)), b, p[1]);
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

}  // namespace

std::u16string decode(std::string_view bytes)
{
    const Tables& t = tables();
    // The result is reserved for one unit per byte but grown block by block as it is
    // written: Japanese text needs little more than half of that, and memory that is
    // reserved but never written is never touched.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    std::u16string out;
    out.reserve(bytes.size() + 16);
    std::size_t used = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const auto* block_end = p + std::min<std::size_t>(kBlock, std::size_t(end - p));
        // The fast path writes at most a unit per byte; a slow step may write six units
        // for one byte, so it makes room first where the block's bytes could overrun.
        out.resize(std::max(out.size(), used + std::size_t(block_end - p) + 8));
        char16_t* o = out.data() + used;
        while (p < block_end) {
            decode_fast(p, block_end, o, t);
            if (p == block_end)
                break;
            if (std::size_t(out.data() + out.size() - o) < std::size_t(block_end - p) + 6) {
                std::size_t written = std::size_t(o - out.data());
                out.resize(out.size() + out.size() / 2 + 16);
                o = out.data() + written;
            }
            decode_step(p, end, o, t);
        }
        used = std::size_t(o - out.data());
    }
    out.resize(used);
    return out;
}

std::variant<std::string, EncodeError> encode(std::u16string_view text)
{
    const Tables& t = tables();
    // Each unit yields at most two bytes. As in decode, the result is reserved whole
    // but grown block by block, so memory it doesn't need is never touched.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    std::string out;
    out.reserve(text.size() * 2 + 8);
    std::size_t used = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const std::size_t block_end = std::min(n, i + kBlock);
        out.resize(std::max(out.size(), used + (block_end - i) * 2 + 8));
        char* o = out.data() + used;
        for (; i < block_end; ++i) {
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
        used = std::size_t(o - out.data());
    }
    out.resize(used);
    return out;
}

}  // namespace porlak::cp932
