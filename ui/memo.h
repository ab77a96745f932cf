#pragma once

#include "encoded_size.h"
#include "memo_text.h"
#include "text_memo.h"

namespace porlak {

// The multi-line text box that holds the document's whole text: a memo that shapes
// only what is on screen, so huge files and very long lines stay quick.
//
// clicked(): the left button pressed and released inside the text area (not on a
// scroll bar); of a double click only the first click counts.
// keyDown(): every key press that reaches the box but Tab and Shift+Tab, which move
// the focus; modifier keys alone, F10, Alt combinations and auto-repeats count.
// userEdited(): any change of the text by the user, by whatever means; never a text
// set by setMemoText.
// editRefused(): an edit by the user that would make the file larger than a load
// takes; the text stays as it was.
class Memo : public TextMemo {
public:
    explicit Memo(QWidget* parent) : TextMemo(parent) { setCapacity(kMemoCapacity); }

protected:
    // The bytes the text takes in its file, as a load counts them.
    std::uint64_t weigh(std::u16string_view text) const override { return cp932::encoded_size_bound(text); }
    static_assert(cp932::kMostBytesPerUnit <= kHeaviestUnit);
};

}  // namespace porlak
