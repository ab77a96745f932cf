#include "codec/cp932.h"

#include "codec/cp932_paths.h"
#include "codec/cp932_runs.h"
#include "codec/cp932_steps.h"
#include "codec/line_number.h"
#include "codec/page_warmer.h"

#include <algorithm>

namespace porlak::cp932 {
namespace {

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
    if (u >= kSelector1 && u <= kSelector16)
        return u - kSelector1;
    if (u == kSelectorHigh && selector + 1 < text.size()) {
        char16_t low = text[selector + 1];
        if (low >= kFirstSelectorLow && low <= kLastSelectorLow)
            return low - kFirstSelectorLow + 16;
    }
    return -1;
}

// The other code that a duplicate selector at text[i] names for the character before
// it, or kNoCode.
std::uint16_t other_code(std::u16string_view text, std::size_t i)
{
    if (text[i] != kSelectorHigh || i + 1 >= text.size())
        return kNoCode;
    const std::uint16_t* others = tables().other_codes[text[i - 1]];
    for (int k = 0; k < kMaxOtherCodes; ++k)
        if (text[i + 1] == low_surrogate(kDuplicateSelectors[k]))
            return others[k];
    return kNoCode;
}

EncodeError unencodable(std::u16string_view text, std::size_t i)
{
    return EncodeError{code_point_at(text, i), line_number(text, i)};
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

// One step of the general encoder: CR, a mark with its selector, or a duplicate selector
// (which rewrites the character before it). False for a unit that has no code.
bool encode_step(std::u16string_view text, const char16_t*& u, char*& o)
{
    std::size_t i = std::size_t(u - text.data());
    if (*u == '\r') {
        *o++ = '\r';
        *o++ = '\n';
        u += (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    } else if (int byte = *u == kMarkCharacter ? marked_byte(text, i + 1) : -1; byte >= 0) {
        *o++ = char(byte);
        u += text[i + 1] == kSelectorHigh ? 3 : 2;
    } else if (std::uint16_t other = i > 0 ? other_code(text, i) : kNoCode; other != kNoCode) {
        // The character before was written with its preferred code, always two bytes.
        o[-2] = char(other >> 8);
        o[-1] = char(other);
        u += 2;
    } else {
        return false;
    }
    return true;
}

// Where one character needs the general step, more often follow (a binary file, text in
// another encoding). The portable loop, which stops on them at no cost, then takes this
// many bytes or units before the vector loops, which read a whole window to find each,
// take over again.
constexpr std::size_t kStretch = 64;

// The loops report how far they have written after each block, for the page warmer.
constexpr std::size_t kBlock = std::size_t(1) << 20;

}  // namespace

bool decode_up_to(DecodeRun run, const unsigned char*& p, const unsigned char* block_end, const unsigned char* end,
                  char16_t*& o, const char16_t* room_end, const Tables& t)
{
    while (p < block_end) {
        run(p, block_end, o, t);
        while (p < block_end) {
            // A slow step writes at most six units.
            if (std::size_t(room_end - o) < std::size_t(end - p) + 8)
                return false;
            decode_step(p, end, o, t);
            if (run == decode_portable)  // which needs no stretch of itself
                break;
            const auto* stretch = p + std::min(kStretch, std::size_t(end - p));
            decode_portable(p, stretch, o, t);
            if (stretch - p < 4)  // the portable loop stops short of its end
                break;
        }
    }
    return true;
}

bool encode_up_to(EncodeRun run, std::u16string_view text, const char16_t*& u, const char16_t* block_end, char*& o,
                  const Tables& t)
{
    const char16_t* const end = text.data() + text.size();
    while (u < block_end) {
        run(u, block_end, o, t);
        while (u < block_end) {
            if (!encode_step(text, u, o))
                return false;
            if (run == encode_portable)
                break;
            const char16_t* stretch = u + std::min(kStretch, std::size_t(end - u));
            encode_portable(u, stretch, o, t);
            if (u == stretch)
                break;
        }
    }
    return true;
}

Runs runs_of(Path path)
{
    switch (path) {
#if defined(__x86_64__)
    case Path::sse2:
        // SSE2 decodes with the portable loop (see cp932_sse2.cpp).
        return {decode_portable, encode_sse2};
    case Path::avx2:
        return {decode_avx2, encode_avx2};
#endif
    default:
        return {decode_portable, encode_portable};
    }
}

Path fastest_path()
{
    static const Path path = available_paths().back();
    return path;
}

std::vector<Path> available_paths()
{
    std::vector<Path> paths{Path::portable};
#if defined(__x86_64__)
    paths.push_back(Path::sse2);
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi"))
        paths.push_back(Path::avx2);
#endif
    return paths;
}

const char* path_name(Path path)
{
    switch (path) {
    case Path::sse2:
        return "SSE2";
    case Path::avx2:
        return "AVX2";
    default:
        return "portable";
    }
}

std::u16string decode(std::string_view bytes)
{
    return decode(bytes, fastest_path(), machine_split());
}

Result<std::string, EncodeError> encode(std::u16string_view text)
{
    return encode(std::span(&text, 1));
}

Result<std::string, EncodeError> encode(std::span<const std::u16string_view> pieces)
{
    return encode(pieces, fastest_path(), machine_split(kEncodeChunk));
}

std::u16string decode(std::string_view bytes, Path path, Pages pages)
{
    const DecodeRun run = runs_of(path).decode;
    const Tables& t = tables();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // The result grows without being filled first, so memory that is never written is
    // never touched: room for a unit per byte, as the fast paths need, costs nothing where
    // Japanese text needs little more than half of it. Marks (up to three units for a
    // byte) can use it up; the room then grows to the worst case, once.
    std::u16string out;
    std::size_t room = bytes.size() + 8;
    while (p < end) {
        const std::size_t used = out.size();
        out.resize_and_overwrite(room, [&](char16_t* data, std::size_t size) {
            char16_t* o = data + used;
            PageWarmer warmer(o, data + size, pages == Pages::warmed_ahead);
            while (p < end) {
                if (!decode_up_to(run, p, p + std::min(kBlock, std::size_t(end - p)), end, o, data + size, t))
                    break;
                warmer.reached(o);
            }
            return std::size_t(o - data);
        });
        room = out.size() + 3 * std::size_t(end - p) + 8;
    }
    return out;
}

Result<std::string, EncodeError> encode(std::u16string_view text, Path path, Pages pages)
{
    const EncodeRun run = runs_of(path).encode;
    const Tables& t = tables();
    const char16_t* u = text.data();
    const char16_t* const end = u + text.size();
    bool encodable = true;
    // Each unit yields at most two bytes; as in decode, the room is not filled first.
    std::string out;
    out.resize_and_overwrite(text.size() * 2 + 8, [&](char* data, std::size_t size) {
        char* o = data;
        PageWarmer warmer(o, data + size, pages == Pages::warmed_ahead);
        while (u < end && encodable) {
            encodable = encode_up_to(run, text, u, u + std::min(kBlock, std::size_t(end - u)), o, t);
            warmer.reached(o);
        }
        return std::size_t(o - data);
    });
    if (!encodable)
        return unencodable(text, std::size_t(u - text.data()));
    return out;
}

}  // namespace porlak::cp932
