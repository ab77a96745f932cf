#pragma once

#include <cstddef>
#include <string_view>

namespace porlak {

// The line, counted from 1, that text[index] is on, as messages name it: CR LF, a lone CR
// and a lone LF each end a line, as they do when the file is read.
inline std::size_t line_number(std::u16string_view text, std::size_t index)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < index; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

}  // namespace porlak
