// Edits made from outside the memo, as find's Replace and Replace All make them.
#include "text_memo.h"

#include <algorithm>

namespace porlak {

bool TextMemo::replaceRange(std::size_t from, std::size_t to, porlak::memo::TextTree text, std::size_t anchor,
                            std::size_t caret)
{
    abandonComposition();
    to = std::min(to, buffer_.size());
    from = std::min(from, to);
    Edit change{from, buffer_.copy(from, to - from), std::move(text)};
    if (change.removed.empty() && change.inserted.empty())
        return false;
    if (!model_.edit({std::move(change)}, anchor, caret, EditKind::Other))
        return false;
    edited();
    return true;
}

}  // namespace porlak
