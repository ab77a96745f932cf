#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Pieces read as one text, as the memo hands its text out: a unit by its place in the whole,
// and any part of it a piece at a time.
namespace porlak {

class PieceText {
public:
    explicit PieceText(std::span<const std::u16string_view> pieces);

    std::size_t size() const { return starts_.back(); }
    char16_t operator[](std::size_t i) const
    {
        const std::size_t k = piece_of(i);
        return pieces_[k][i - starts_[k]];
    }

    // The units from i to the end of its piece or to `to`, whichever comes first.
    std::u16string_view from(std::size_t i, std::size_t to) const
    {
        const std::size_t k = piece_of(i);
        return pieces_[k].substr(i - starts_[k], std::min(to, starts_[k + 1]) - i);
    }

    // Hands [begin, end) to part(units, place of its first unit), a piece at a time.
    template <typename Part>
    void read(std::size_t begin, std::size_t end, Part&& part) const
    {
        while (begin < end) {
            const std::u16string_view units = from(begin, end);
            part(units, begin);
            begin += units.size();
        }
    }

    std::u16string copy(std::size_t begin, std::size_t end) const;

    // The code point at i: a surrogate pair joined, any other unit as itself.
    char32_t code_point_at(std::size_t i) const;

    // The line, counted from 1, that unit i is on: CR LF, a lone CR and a lone LF end a line.
    std::size_t line_of(std::size_t i) const;

private:
    // The piece unit i is in: the last one that starts at or before it (empty ones never).
    std::size_t piece_of(std::size_t i) const
    {
        return std::size_t(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
    }

    std::span<const std::u16string_view> pieces_;
    std::vector<std::size_t> starts_;  // of each piece, and the size of the whole last
};

}  // namespace porlak
