/*
 * Counts bytes unit by unit, encoding nothing. The exact count sums the same per-unit bound and
 * takes off its excess. Over pieces, each part gets the unit before it, so a CR LF cut between
 * them still counts 2.
 */
#include "codec/encoded_size.h"

#include "codec/cp932.h"
#include "codec/utf16.h"

#include <algorithm>

namespace porlak::cp932 {
namespace {

// Branch-free, so the loops run at memory speed on any mix of characters.
inline unsigned bound_of(char16_t u)
{
    const bool one = (u < 0x80 && u != '\n' && u != '\r') || (u >= 0xFF61 && u <= 0xFF9F) || u == kMarkCharacter;
    const bool none = (u >= kSelector1 && u <= kSelector16) | is_surrogate(u);
    return 2 - unsigned(one) - 2 * unsigned(none);
}

}  // namespace

std::uint64_t encoded_size_bound(std::u16string_view text)
{
    std::uint64_t total = 0;
    for (char16_t u : text)
        total += bound_of(u);
    return total;
}

std::uint64_t encoded_size(std::u16string_view text, char16_t before)
{
    if (text.empty())
        return 0;
    // An LF after a CR takes back its own 2, so CR LF counts 2 + 0. The first unit stands apart
    // because the loop reads text[i - 1].
    std::uint64_t total = bound_of(text[0]) - 2 * unsigned(text[0] == '\n' && before == '\r');
    // Counted in blocks small enough for 32-bit sums, which the compiler turns into vector loops.
    constexpr std::size_t kBlock = std::size_t(1) << 16;
    // A block adds at most 2 * 65536 = 131072, far inside 32 bits.
    for (std::size_t from = 1; from < text.size(); from += kBlock) {
        const std::size_t to = std::min(text.size(), from + kBlock);
        std::uint32_t block = 0;
        for (std::size_t i = from; i < to; ++i) {
            const char16_t u = text[i];
            block +=
                bound_of(u) - unsigned(u == 0x00A5 || u == 0x203E) - 2 * unsigned(u == '\n' && text[i - 1] == '\r');
        }
        total += block;
    }
    return total - unsigned(text[0] == 0x00A5 || text[0] == 0x203E);
}

std::size_t encoded_size(const PieceText& text, std::size_t begin, std::size_t end)
{
    std::size_t size = 0;
    char16_t before = 0;
    text.read(begin, end, [&](std::u16string_view part, std::size_t) {
        size += encoded_size(part, before);
        // read never hands over an empty part, so back() is valid.
        before = part.back();
    });
    return size;
}

}  // namespace porlak::cp932
