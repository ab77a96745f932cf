#pragma once

#include <QtCore/qnamespace.h>

namespace porlak::memo {

// Where a caret motion goes.
enum class Motion {
    NextChar,
    PrevChar,
    NextWord,
    PrevWord,
    NextLine,
    PrevLine,
    NextPage,
    PrevPage,
    StartOfLine,
    EndOfLine,
    StartOfText,
    EndOfText
};

// What a key does in the memo.
struct Command {
    enum Kind {
        None,  // the key types its text, or does nothing
        Move,
        Select,  // a motion that takes the selection with it
        SelectAll,
        Undo,
        Redo,
        Copy,
        Cut,
        Paste,
        DeleteNext,
        DeletePrevious,
        DeleteNextWord,
        DeletePreviousWord,
        NewLine,
    };
    Kind kind = None;
    Motion motion = Motion::NextChar;

    bool operator==(const Command&) const = default;
};

// The key table: the keys of Windows' text boxes and those of X11's (Shift+Insert to
// paste, Ctrl+Shift+Z to redo) both, whatever the desktop, as porlak's users know them.
// The keypad's modifier is ignored.
Command commandFor(int key, Qt::KeyboardModifiers modifiers);

}  // namespace porlak::memo
