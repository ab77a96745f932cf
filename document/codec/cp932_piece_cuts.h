#pragma once

#include "codec/cp932.h"
#include "codec/piece_text.h"
#include "codec/utf16.h"

#include <cstddef>
#include <vector>

// Where a text can be cut so that each part converts on its own as it does in the whole.
namespace porlak::cp932 {

// Before unit u, which follows `before`, when u starts a character (it is no selector and
// no half of a surrogate pair) and is not the LF of a CR LF.
constexpr bool cuts_before(char16_t before, char16_t u)
{
    return !is_surrogate(u) && !(u >= kSelector1 && u <= kSelector16) && !(u == '\n' && before == '\r');
}

// Places about `chunk` units apart where cut(unit before, unit) allows it, from 0 to the
// text's size; further apart where it allows none for long.
template <typename Cut>
std::vector<std::size_t> piece_cuts(const PieceText& text, std::size_t chunk, Cut cut)
{
    std::vector<std::size_t> bounds{0};
    while (text.size() - bounds.back() > chunk) {
        std::size_t at = bounds.back() + chunk;
        while (at < text.size() && !cut(text[at - 1], text[at]))
            ++at;
        if (at >= text.size())
            break;
        bounds.push_back(at);
    }
    bounds.push_back(text.size());
    return bounds;
}

}  // namespace porlak::cp932
