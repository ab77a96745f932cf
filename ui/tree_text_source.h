#pragma once

#include "recovery/text_source.h"
#include "text_tree.h"

namespace porlak {

// The memo's text, or a part of it, for a recovery copy: a copy of the tree, which shares
// the memo's pieces and stays as it was while the memo edits on.
class TreeTextSource : public TextSource {
public:
    explicit TreeTextSource(porlak::memo::TextTree text) : text_(std::move(text)) {}
    std::size_t size() const override { return text_.size(); }
    void read(const std::function<void(std::u16string_view)>& piece) const override
    {
        text_.read(0, text_.size(), piece);
    }

private:
    porlak::memo::TextTree text_;
};

}  // namespace porlak
