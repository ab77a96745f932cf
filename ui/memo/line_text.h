#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace porlak::memo {

class TextTree;

// One line of the text, read a part at a time so that no line is ever copied whole; with
// text that shows in it though it is no part of the text (being composed), at a column.
struct LineText {
    LineText(const TextTree* text, std::size_t start, std::size_t length) : text(text), start(start), length(length) {}
    const TextTree* text = nullptr;
    std::size_t start = 0;   // where the line starts in the text
    std::size_t length = 0;  // with what is inserted
    std::u16string_view inserted;
    std::size_t inserted_at = 0;
    // Columns [from, to) of the line.
    std::u16string slice(std::size_t from, std::size_t to) const;
};

}  // namespace porlak::memo
