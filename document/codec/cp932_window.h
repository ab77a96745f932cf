#pragma once

#include <cstddef>
#include <cstdint>

// How the vector decoder finds where characters start: it reads 64 bytes at a time, a
// window, and turns what it sees into bit masks, one bit per byte, lowest bit first.
// Internal linkage on purpose: a vector file compiles its own copy for its own instruction
// set, so no copy built for one processor can end up called on another.
namespace porlak::cp932 {
namespace {

constexpr std::size_t kWindow = 64;

// The bytes that start a character of two bytes, from the bytes that can: lead-range bytes
// and CRs followed by LF. A run of such bytes splits into characters from its start: the
// first byte starts one (the byte before the run ended a character), the next is its second
// byte, and so on. So characters start on the bits of a run that share its first bit's
// parity. Adding a run's first bit to the mask carries through the whole run and clears it;
// doing that for the runs that start on an even bit leaves those that start on an odd one.
// (A CR that follows a lead byte is that pair's trail byte, which is what the parity says.)
constexpr std::uint64_t two_byte_starts(std::uint64_t can_start)
{
    constexpr std::uint64_t even = 0x5555555555555555;
    std::uint64_t run_starts = can_start & ~(can_start << 1);
    std::uint64_t odd_runs = (can_start + (run_starts & even)) & can_start;
    return ((can_start ^ odd_runs) & even) | (odd_runs & ~even);
}

static_assert(two_byte_starts(0b0111) == 0b0101);
static_assert(two_byte_starts(0b1110) == 0b1010);
static_assert(two_byte_starts(0b1011) == 0b1001);
static_assert(two_byte_starts(~std::uint64_t(0)) == 0x5555555555555555);

// Where the characters of a window start. `carry` is 1 when the window's first byte is the
// second byte of the last character of the window before.
struct WindowStarts {
    std::uint64_t firsts;  // first bytes of characters
    std::uint64_t carry;   // for the next window
};

constexpr WindowStarts window_starts(std::uint64_t can_start, std::uint64_t carry)
{
    std::uint64_t two = two_byte_starts(can_start & ~carry);
    return {~(two << 1 | carry), two >> 63};
}

static_assert(window_starts(0b0101, 1).firsts == ~std::uint64_t(0b1001));

}  // namespace
}  // namespace porlak::cp932
