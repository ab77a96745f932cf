#pragma once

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
class Memo : public TextMemo {
public:
    explicit Memo(QWidget* parent) : TextMemo(parent) {}
};

}  // namespace porlak
