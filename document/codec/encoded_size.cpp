#include "codec/encoded_size.h"

#include "codec/cp932.h"
#include "codec/utf16.h"

namespace porlak::cp932 {

std::uint64_t encoded_size_bound(std::u16string_view text)
{
    std::uint64_t total = 0;
    for (char16_t u : text) {
        // Branch-free, so the loop runs at memory speed on any mix of characters.
        const bool one = (u < 0x80 && u != '\n' && u != '\r') || (u >= 0xFF61 && u <= 0xFF9F) || u == kMarkCharacter;
        const bool none = (u >= kSelector1 && u <= kSelector16) | is_surrogate(u);
        total += 2 - unsigned(one) - 2 * unsigned(none);
    }
    return total;
}

}  // namespace porlak::cp932
