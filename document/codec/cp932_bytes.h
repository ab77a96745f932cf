#pragma once

// Which bytes start a two-byte code of code page 932 and which can end one. The table and
// its generator, the decoder and its vector loops, and the save's check all read them here.
namespace porlak::cp932 {

// The bytes from first to last.
struct ByteRange {
    unsigned char first;
    unsigned char last;

    constexpr bool contains(unsigned b) const { return b >= first && b <= last; }
    constexpr int size() const { return last - first + 1; }
};

// Lead bytes come in two ranges, with the single-byte katakana between them.
inline constexpr ByteRange kLowLeads{0x81, 0x9F};
inline constexpr ByteRange kHighLeads{0xE0, 0xFC};
inline constexpr int kLeadCount = kLowLeads.size() + kHighLeads.size();

// A trail byte is one of these, but for 0x7F.
inline constexpr unsigned kFirstTrail = 0x40;
inline constexpr unsigned kLastTrail = 0xFC;
inline constexpr int kTrailCount = kLastTrail - kFirstTrail + 1;

constexpr bool is_lead_byte(unsigned char b)
{
    return kLowLeads.contains(b) || kHighLeads.contains(b);
}

constexpr bool is_trail_byte(unsigned b)
{
    return b >= kFirstTrail && b <= kLastTrail && b != 0x7F;
}

// Index of a lead byte among them all, or -1 for any other byte.
constexpr int lead_index(unsigned char b)
{
    if (kLowLeads.contains(b))
        return b - kLowLeads.first;
    if (kHighLeads.contains(b))
        return b - kHighLeads.first + kLowLeads.size();
    return -1;
}

constexpr unsigned char lead_byte(int index)
{
    return static_cast<unsigned char>(index < kLowLeads.size() ? kLowLeads.first + index
                                                               : kHighLeads.first + index - kLowLeads.size());
}

static_assert(lead_index(lead_byte(0)) == 0 && lead_index(lead_byte(kLeadCount - 1)) == kLeadCount - 1);
static_assert(lead_byte(kLowLeads.size()) == kHighLeads.first);

}  // namespace porlak::cp932
