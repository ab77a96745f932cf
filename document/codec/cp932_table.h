#pragma once

// The characters of code page 932's two-byte codes, as the platform's own table has them.
namespace porlak::cp932 {

inline constexpr int kLeadCount = 60;  // 0x81-0x9F and 0xE0-0xFC
inline constexpr unsigned kFirstTrail = 0x40;
inline constexpr unsigned kLastTrail = 0xFC;
inline constexpr int kTrailCount = kLastTrail - kFirstTrail + 1;

// Index of a lead byte in the table, or -1 for any other byte.
constexpr int lead_index(unsigned char b)
{
    if (b >= 0x81 && b <= 0x9F)
        return b - 0x81;
    if (b >= 0xE0 && b <= 0xFC)
        return b - 0xE0 + 31;
    return -1;
}

constexpr unsigned char lead_byte(int index)
{
    return static_cast<unsigned char>(index < 31 ? 0x81 + index : 0xE0 + index - 31);
}

// The character of each pair, 0 where the pair is not assigned.
extern const char16_t kPairCharacters[kLeadCount][kTrailCount];

}  // namespace porlak::cp932
