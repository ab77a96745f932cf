/*
 * Builds the replaced text across repeated step calls, each resuming at next_ and appending to one
 * builder.
 */
#include "text_replace.h"

#include <algorithm>
#include <utility>

namespace porlak::memo {

ReplaceAll::ReplaceAll(TextTree text, SearchPattern pattern, std::u16string replacement)
    : text_(std::move(text)), pattern_(std::move(pattern)), replacement_(std::move(replacement)), built_(text_)
{
}

bool ReplaceAll::step(std::size_t units)
{
    const std::size_t size = text_.size();
    // Zero units still looks at one start, so repeated calls finish.
    const std::size_t end = std::min(size, next_ + std::max<std::size_t>(units, 1));
    findEach(text_, pattern_, next_, end, last_, [&](Match match) {
        // Matches at [2,4) and [7,9) copy only [4,7) between them; text before the first stays
        // out.
        if (count_ == 0)
            first_ = match.from;
        else
            built_.append(text_, last_, match.from);
        built_.append(replacement_);
        last_ = match.to;
        ++count_;
    });
    next_ = end;
    return next_ >= size;
}

}  // namespace porlak::memo
