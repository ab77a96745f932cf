#pragma once

#include "text_tree.h"

#include <cstddef>
#include <vector>

namespace porlak::memo {

// One replacement in the text: at pos, `removed` gave way to `inserted`. Both share
// their pieces with the text they came from, so a huge edit costs no copy to keep.
struct Edit {
    std::size_t pos = 0;
    TextTree removed;
    TextTree inserted;
};

// What one undo takes back: the edits of one user action, in the order they were made,
// and the selection before and after them.
struct UndoStep {
    std::vector<Edit> edits;
    std::size_t anchor_before = 0, caret_before = 0;
    std::size_t anchor_after = 0, caret_after = 0;
};

// How a step may join the one before it, so that a typed word or a run of Backspace
// presses comes back in one undo, as in other text boxes.
enum class EditKind { Typing, Backspacing, Deleting, Other };

class UndoStack {
public:
    void record(UndoStep step, EditKind kind);
    void clear();
    // Stops the last step from taking in the next one (after a caret move, for example).
    void close() { open_ = false; }

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The step to take back, or nullptr; it counts as undone from now on.
    const UndoStep* undo();
    const UndoStep* redo();

private:
    bool merge(const UndoStep& step, EditKind kind);

    std::vector<UndoStep> steps_;
    std::size_t done_ = 0;
    EditKind last_kind_ = EditKind::Other;
    bool open_ = false;
};

}  // namespace porlak::memo
