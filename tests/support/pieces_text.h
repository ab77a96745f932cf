#pragma once

#include "recovery/text_source.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace porlak::testing {

// A text held in pieces of its own, handed out in order as the memo hands out its tree's.
class PiecesText : public TextSource {
public:
    explicit PiecesText(std::vector<std::u16string> pieces) : pieces_(std::move(pieces)) {}
    // The text cut every `length` units.
    PiecesText(std::u16string_view text, std::size_t length)
    {
        for (std::size_t at = 0; at < text.size(); at += length)
            pieces_.emplace_back(text.substr(at, length));
    }

    std::size_t size() const override
    {
        std::size_t size = 0;
        for (const std::u16string& piece : pieces_)
            size += piece.size();
        return size;
    }
    void read(const std::function<void(std::u16string_view)>& piece) const override
    {
        for (const std::u16string& each : pieces_)
            piece(each);
    }

private:
    std::vector<std::u16string> pieces_;
};

}  // namespace porlak::testing
