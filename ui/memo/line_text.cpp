#include "line_text.h"

#include "text_tree.h"

#include <algorithm>

namespace porlak::memo {

std::u16string LineText::slice(std::size_t from, std::size_t to) const
{
    if (inserted.empty())
        return text->slice(start + from, to - from);
    // Columns before the insertion are the line's own; after it they are shifted.
    std::size_t at = inserted_at, end = inserted_at + inserted.size();
    std::u16string out;
    if (from < at)
        out = text->slice(start + from, std::min(to, at) - from);
    if (to > at && from < end)
        out.append(inserted.substr(std::max(from, at) - at, std::min(to, end) - std::max(from, at)));
    if (to > end)
        out += text->slice(start + std::max(from, end) - inserted.size(), to - std::max(from, end));
    return out;
}

}  // namespace porlak::memo
