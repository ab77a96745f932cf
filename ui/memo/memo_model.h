#pragma once

#include "key_table.h"
#include "text_tree.h"
#include "undo_stack.h"

#include <cstddef>
#include <vector>

namespace porlak::memo {

// The rows the caret moves over, which only the view knows: up and down, by pages, to the
// ends of a wrapped row. A caret at the offset where a wrapped row ends and the next
// begins is shown at the end of the first when `after_row` is set.
class RowNavigator {
public:
    // Where the caret goes `rows` rows down (up when negative) as near pixel x as those
    // rows allow, and how many rows it could go; a page also moves the view as far.
    virtual std::size_t rowsAway(std::size_t pos, bool after_row, int rows, double x, int* moved,
                                 bool* lands_after_row) = 0;
    virtual std::size_t rowStart(std::size_t pos, bool after_row) = 0;
    // Where End takes the caret in its row, and whether it stays at the row's end.
    virtual std::size_t rowEnd(std::size_t pos, bool after_row, bool* lands_after_row) = 0;
    virtual int pageRows() = 0;
    virtual double xOf(std::size_t pos, bool after_row) = 0;

protected:
    ~RowNavigator() = default;
};

// What the view hears of each change to the text.
class TextObserver {
public:
    // Whether the edits of one user action may be made at all.
    virtual bool mayEdit(const std::vector<Edit>& edits) = 0;
    virtual void aboutToApply(const Edit& change) = 0;
    // The edit is made; it began in `line`.
    virtual void applied(const Edit& change, std::size_t line) = 0;

protected:
    ~TextObserver() = default;
};

// The memo's editing model, with no widget in it: the text, the caret and the selection,
// how the caret moves over clusters, words and rows, the edits a user makes and their
// undo. The view draws it, hands it keys and pointer positions, and is told every change.
//
// A character with the variation selectors after it, and a surrogate pair, are one unit
// for the caret, the selection and deleting, so the codec's marks for odd bytes and
// duplicate codes stay whole. So is a half-width kana with its voiced mark (ｶﾞ), but for
// Backspace, which takes back the mark alone.
class MemoModel {
public:
    explicit MemoModel(TextObserver& observer);

    // The view keeps the rows of the text's lines in it; it never changes the text.
    TextTree& text() { return text_; }
    const TextTree& text() const { return text_; }
    // A new text: the caret at its start, nothing selected, no history.
    void reset();

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    bool caretAfterRow() const { return after_row_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::size_t selectionStart() const { return std::min(caret_, anchor_); }
    std::size_t selectionEnd() const { return std::max(caret_, anchor_); }
    // Ends the typing that undo would take back in one step.
    void setCaret(std::size_t pos, bool keep_anchor, bool after_row = false);
    void select(std::size_t anchor, std::size_t caret);
    void selectAll() { select(0, text_.size()); }
    void move(Motion motion, bool extend, RowNavigator& rows);
    // Rows are laid out anew: up and down aim afresh from where the caret is.
    void layoutChanged() { goal_x_ = -1; }

    // The caret's stops, and words, found in a window of the line around a position so
    // that a line of any length costs the same.
    std::size_t nextCluster(std::size_t pos) const;
    std::size_t prevCluster(std::size_t pos) const;
    // Where Backspace erases back to: the cluster before pos, but of ｶﾞ or ﾊﾟ only the
    // voiced mark, which is typed, and stored, as a character of its own.
    std::size_t backspaceStart(std::size_t pos) const;
    // A piece of a line around a position, cut only between characters.
    struct LineWindow {
        std::size_t from;
        std::u16string text;
    };
    LineWindow lineWindow(std::size_t pos, std::size_t reach) const;
    // Words as the memo's word rule finds them (word_rule.h): the next start of a word
    // (forward) or the previous one, past spaces.
    std::size_t wordEdge(std::size_t pos, bool forward) const;
    // The word of the character right of pos, or left of it at the end of the line.
    void wordAt(std::size_t pos, std::size_t* from, std::size_t* to) const;

    // A user's edits, each one step to undo; false, and nothing changed, when the
    // observer refuses them or they change nothing.
    bool edit(std::vector<Edit> edits, std::size_t anchor_after, std::size_t caret_after, EditKind kind);
    bool replaceSelection(TextTree text, EditKind kind);
    bool insertAt(std::size_t pos, TextTree text);
    // Erases the selection, or [from, to) when nothing is selected.
    bool eraseSelectionOr(std::size_t from, std::size_t to, EditKind kind = EditKind::Other);
    // The selection moved to `to`, out of its place and in there, as one step; nothing
    // when `to` is in the selection or at its edge.
    bool moveSelection(std::size_t to);
    bool undo();
    bool redo();
    bool canUndo() const { return undo_.canUndo(); }
    bool canRedo() const { return undo_.canRedo(); }

private:
    void apply(const Edit& change);

    TextObserver& observer_;
    TextTree text_;
    UndoStack undo_;
    std::size_t caret_ = 0, anchor_ = 0;
    bool after_row_ = false;
    // Where up and down aim, in pixels, kept while the caret only goes up and down.
    double goal_x_ = -1;
};

}  // namespace porlak::memo
