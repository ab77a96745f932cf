#pragma once

#include "text_search.h"
#include "text_tree.h"

#include <cstddef>
#include <string>

namespace porlak::memo {

// Replace All, a stretch of the text at a time, so that a window can keep painting: every
// match, left to right and none overlapping the one before, gives way to the replacement.
// The result is one new text from the first match to the end of the last, made of the
// replacements and of the old text's pieces where it is left as it was, so that it takes
// no more memory than what it does not share; the text searched is a copy, which stays as
// it was whatever happens to the memo's.
class ReplaceAll {
public:
    ReplaceAll(TextTree text, SearchPattern pattern, std::u16string replacement);

    // Looks at up to `units` more starts; true once every start has been looked at.
    bool step(std::size_t units);
    // How far it has looked, and how many matches it found there.
    std::size_t done() const { return next_; }
    std::size_t count() const { return count_; }

    // When every start has been looked at and count() > 0: [from(), to()) of the text,
    // replaced, is `result()`, which may be taken once.
    std::size_t from() const { return first_; }
    std::size_t to() const { return last_; }
    TextTree result() { return built_.finish(); }

private:
    TextTree text_;
    SearchPattern pattern_;
    std::u16string replacement_;
    TextTree::Builder built_;
    std::size_t next_ = 0;
    std::size_t count_ = 0;
    std::size_t first_ = 0, last_ = 0;
};

}  // namespace porlak::memo
