#pragma once

#include <cstddef>
#include <random>
#include <span>
#include <string>

namespace porlak::bench {

// Lines of 3 to 12 pieces picked at random, each line ending in U+000A, until the text
// has at least target_units units. The same seed gives the same text.
inline std::u16string lines_of_pieces(std::span<const std::u16string> pieces, std::size_t target_units, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1), words(3, 12);
    std::u16string text;
    text.reserve(target_units + 256);
    while (text.size() < target_units) {
        for (std::size_t n = words(random); n > 0; --n)
            text += pieces[piece(random)];
        text += u'\n';
    }
    return text;
}

}  // namespace porlak::bench
