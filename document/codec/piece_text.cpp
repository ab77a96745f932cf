/*
 * Records where each piece starts, so that a place in the whole can be found by binary search.
 * Reads across pieces build on that. The pieces are only viewed and must outlive the object.
 */
#include "codec/piece_text.h"

#include "codec/utf16.h"

namespace porlak {

PieceText::PieceText(std::span<const std::u16string_view> pieces) : pieces_(pieces)
{
    starts_.reserve(pieces.size() + 1);
    std::size_t start = 0;
    for (std::u16string_view piece : pieces) {
        starts_.push_back(start);
        start += piece.size();
    }
    starts_.push_back(start);
}

std::u16string PieceText::copy(std::size_t begin, std::size_t end) const
{
    std::u16string units;
    read(begin, end, [&](std::u16string_view part, std::size_t) { units += part; });
    return units;
}

char32_t PieceText::code_point_at(std::size_t i) const
{
    const char16_t u = (*this)[i];
    if (is_high_surrogate(u) && i + 1 < size() && is_low_surrogate((*this)[i + 1]))
        return code_point_of(u, (*this)[i + 1]);
    return u;
}

std::size_t PieceText::line_of(std::size_t i) const
{
    std::size_t line = 1;
    read(0, i, [&](std::u16string_view part, std::size_t at) {
        // The unit after a CR is looked up in the whole text, since its LF may open the next piece
        // or be unit i itself.
        for (std::size_t k = 0; k < part.size(); ++k) {
            if (part[k] == '\n')
                ++line;
            else if (part[k] == '\r' && (at + k + 1 >= size() || (*this)[at + k + 1] != '\n'))
                ++line;
        }
    });
    return line;
}

}  // namespace porlak
