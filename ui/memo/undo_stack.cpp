/*
 * Keeps user actions in one list split by done_: steps before it can be undone, those from it on
 * redone. Recording first drops the redoable ones, so a merge sees the latest step still done,
 * then grows that step or appends. Undo and redo move done_ and hand out the step for the caller
 * to apply.
 */
#include "undo_stack.h"

namespace porlak::memo {

void UndoStack::record(UndoStep step, EditKind kind)
{
    steps_.resize(done_);
    if (!merge(step, kind)) {
        steps_.push_back(std::move(step));
        done_ = steps_.size();
    }
    last_kind_ = kind;
    open_ = kind != EditKind::Other;
}

bool UndoStack::merge(const UndoStep& step, EditKind kind)
{
    if (!open_ || kind != last_kind_ || steps_.empty() || step.edits.size() != 1)
        return false;
    UndoStep& last = steps_.back();
    if (last.edits.size() != 1)
        return false;
    Edit& before = last.edits.front();
    const Edit& now = step.edits.front();

    if (kind == EditKind::Typing) {
        // A typed character joins the typing just before it; a line break ends a word.
        if (!now.removed.empty() || now.pos != before.pos + before.inserted.size() ||
            (!before.inserted.empty() && before.inserted.at(before.inserted.size() - 1) == u'\n'))
            return false;
        before.inserted.insert(before.inserted.size(), now.inserted);
    } else {
        if (!now.inserted.empty() || !before.inserted.empty())
            return false;
        // With before.pos 5, a Backspace removing one unit at 4 fits, as 4 + 1 is 5; its text goes
        // in front and pos becomes 4.
        if (kind == EditKind::Backspacing && now.pos + now.removed.size() == before.pos) {
            before.removed.insert(0, now.removed);
            before.pos = now.pos;
        } else if (kind == EditKind::Deleting && now.pos == before.pos) {
            before.removed.insert(before.removed.size(), now.removed);
        } else {
            return false;
        }
    }
    last.anchor_after = step.anchor_after;
    last.caret_after = step.caret_after;
    return true;
}

void UndoStack::clear()
{
    steps_.clear();
    done_ = 0;
    open_ = false;
}

const UndoStep* UndoStack::undo()
{
    open_ = false;
    // The pointer leads into steps_, so it holds only until the next record or clear.
    return canUndo() ? &steps_[--done_] : nullptr;
}

const UndoStep* UndoStack::redo()
{
    open_ = false;
    return canRedo() ? &steps_[done_++] : nullptr;
}

}  // namespace porlak::memo
