/*
 * Builds the codec's lookup tables on the heap from kPairCharacters, the first time tables() is
 * called, and hands every caller the same read-only instance. The encoder's codes come first,
 * because which code a character prefers decides whether a pair decodes directly or only gets a
 * rank as one of the character's other codes. The word-indexed tables, unit and code_bytes, are
 * derived last from the finished smaller ones.
 */
#include "codec/cp932_tables.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace porlak::cp932 {
namespace {

// The encoder prefers JIS X 0208, then NEC row 13, then the IBM extensions, then the
// NEC-selected IBM extensions, as the platform's own table does.
int preference(unsigned char lead)
{
    if (lead == 0x87)
        return 1;
    if (lead >= 0xFA)
        return 2;
    if (lead == 0xED || lead == 0xEE)
        return 3;
    return 0;
}

// Characters that other systems write for a code page 932 character; they encode to that
// code but decode back to the code page's own character, as with the platform's iconv.
struct Fallback {
    char16_t character;
    std::uint16_t code;
};
constexpr Fallback kFallbacks[] = {
    {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00A5, 0x005C}, {0x00AC, 0x81CA}, {0x2014, 0x815C},
    {0x2016, 0x8161}, {0x203E, 0x007E}, {0x2212, 0x817C}, {0x301C, 0x8160},
};

std::unique_ptr<Tables> build()
{
    auto t = std::make_unique<Tables>();
    std::fill(std::begin(t->code), std::end(t->code), kNoCode);
    for (auto& others : t->other_codes)
        std::fill(std::begin(others), std::end(others), kNoCode);
    std::fill(std::begin(t->pair_character), std::end(t->pair_character), char16_t(0));
    std::fill(std::begin(t->other_code_rank), std::end(t->other_code_rank), std::uint8_t(0));

    std::fill(std::begin(t->single_character), std::end(t->single_character), char16_t(0));
    std::fill(std::begin(t->row), std::end(t->row), std::uint16_t(0));
    for (unsigned b = 0; b < 0x80; ++b) {
        t->code[b] = std::uint16_t(b);
        t->single_character[b] = char16_t(b);
    }
    // A zero sends CR to the slow path, where a following LF can be taken into account.
    t->single_character['\r'] = 0;
    t->code['\r'] = kNoCode;
    t->code['\n'] = 0x0D0A;
    for (unsigned b = 0xA1; b <= 0xDF; ++b) {
        t->code[0xFF61 + b - 0xA1] = std::uint16_t(b);
        t->single_character[b] = char16_t(0xFF61 + b - 0xA1);
    }
    for (int index = 0; index < kLeadCount; ++index) {
        // Rows start at 256, not 0, so the first 256 slots stay zero and a byte that is no lead
        // finds nothing there.
        t->row[lead_byte(index)] = std::uint16_t((index + 1) * 256);
    }

    // The first pass to reach a character sets its preferred code, so the ranks must run in
    // ascending order. A character under leads 0x87, 0xED and 0xFA prefers 0x87; 0xFA is then
    // stored before 0xED, and the sort below puts 0xED first.
    for (int rank = 0; rank <= 3; ++rank) {
        for (int index = 0; index < kLeadCount; ++index) {
            unsigned char lead = lead_byte(index);
            if (preference(lead) != rank)
                continue;
            for (int trail = 0; trail < kTrailCount; ++trail) {
                char16_t c = kPairCharacters[index][trail];
                if (c == 0)
                    continue;
                std::uint16_t code = std::uint16_t(lead << 8 | (kFirstTrail + trail));
                if (t->code[c] == kNoCode) {
                    t->code[c] = code;
                    continue;
                }
                std::uint16_t* others = t->other_codes[c];
                std::uint16_t* free_slot = std::find(others, others + kMaxOtherCodes, kNoCode);
                if (free_slot == others + kMaxOtherCodes)
                    std::abort();  // the code page has no character with more codes
                *free_slot = code;
                std::sort(others, std::find(others, others + kMaxOtherCodes, kNoCode));
            }
        }
    }
    // This needs a second walk, since ranks are final only once other_codes is filled and sorted.
    for (int index = 0; index < kLeadCount; ++index) {
        for (int trail = 0; trail < kTrailCount; ++trail) {
            char16_t c = kPairCharacters[index][trail];
            // Ranks have no empty row in front, so the same pair sits 256 slots lower here than in
            // pair_character.
            std::size_t slot = std::size_t(index) * 256 + kFirstTrail + trail;
            std::size_t fast_slot = slot + 256;
            std::uint16_t code = std::uint16_t(lead_byte(index) << 8 | (kFirstTrail + trail));
            if (c == 0)
                continue;
            if (t->code[c] == code) {
                t->pair_character[fast_slot] = c;
                continue;
            }
            const std::uint16_t* others = t->other_codes[c];
            t->other_code_rank[slot] = std::uint8_t(std::find(others, others + kMaxOtherCodes, code) - others + 1);
        }
    }
    // Only the encoder's table changes, so 0x5C still decodes to U+005C although U+00A5 now
    // encodes to it.
    for (const Fallback& f : kFallbacks)
        t->code[f.character] = f.code;

    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            char16_t c = t->row[first] ? t->pair_character[t->row[first] + second] : t->single_character[first];
            // NUL really is character 0, so a zero means slow for other bytes only.
            bool plain = c != 0 || first == 0;
            t->unit[first | second << 8] = first == '\r' ? u'\n' : plain ? c : kSlowUnit;
        }
    }
    for (std::size_t c = 0; c < std::size(t->code); ++c) {
        std::uint16_t code = t->code[c];
        // The halves swap so that a little-endian store writes the lead first: 0x8191 becomes
        // 0x9181, while 0x5C stays as it is.
        t->code_bytes[c] = code == kNoCode || code <= 0xFF ? code : std::uint16_t(code >> 8 | code << 8);
    }
    return t;
}

}  // namespace

const Tables& tables()
{
    // Initialization of a local static is thread-safe, so concurrent first callers wait for one
    // build.
    static const std::unique_ptr<Tables> instance = build();
    return *instance;
}

}  // namespace porlak::cp932
