#pragma once

#include "codec/cp932_table.h"

#include <cstdint>

// Lookup tables for the hot loops, derived once from the committed table.
namespace porlak::cp932 {

inline constexpr std::uint16_t kNoCode = 0xFFFF;
inline constexpr char16_t kSlowUnit = 0xFFFF;  // no character decodes to U+FFFF
inline constexpr int kMaxOtherCodes = 2;

struct Tables {
    // The decoder's lookups. By byte that is no lead: its character, or 0 when the byte
    // needs the slow path (CR, NUL, a byte that is no character).
    char16_t single_character[256];
    // By lead byte: where its row starts in pair_character, never 0; by any other byte:
    // 0, an empty row, so a byte is a lead byte exactly when its row is not 0.
    std::uint16_t row[256];
    // By row + trail byte: the character of a pair that decodes to itself alone, or 0
    // when the pair is unassigned or one of its character's other codes.
    char16_t pair_character[(kLeadCount + 1) * 256];
    // By lead index * 256 + trail byte: 0, or k when the pair is the k-th other code of
    // its character (the one that kDuplicateSelectors[k - 1] names).
    std::uint8_t other_code_rank[kLeadCount * 256];
    // The vector loops' one lookup per character, by its first two bytes read as a
    // little-endian word (first byte + 256 * second): the character's one unit, or
    // kSlowUnit when the general step must decide. The second byte matters only after a
    // lead byte. CR gives U+000A whatever follows: the caller has already seen whether a
    // LF follows and belongs to the CR.
    char16_t unit[0x10000];
    // By character: the code the encoder prefers (below 0x100 a single byte), or kNoCode.
    // U+000A has the code 0x0D0A, its CR LF; CR, the mark and selectors take the slow path.
    std::uint16_t code[0x10000];
    // The same codes as they are stored, first byte in the low half: a two-byte code is
    // above 0xFF (its trail byte is never 0), a single byte is not.
    std::uint16_t code_bytes[0x10000];
    // By character: its other codes in ascending order, kNoCode where there are fewer.
    // Only characters with other codes have entries other than kNoCode.
    std::uint16_t other_codes[0x10000][kMaxOtherCodes];
};

const Tables& tables();

}  // namespace porlak::cp932
