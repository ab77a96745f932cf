/*
 * Keeps a text, its caret and anchor, and its undo history in step while the text is edited and
 * navigated. The editing methods describe a change as a list of Edits and hand it to edit(), which
 * asks the observer, applies the list and records it; undo() and redo() replay recorded lists
 * through the same apply(). Caret motions find their target from a small window of the current
 * line, or from the RowNavigator when rows matter, and end in setCaret(). Positions count UTF-16
 * units from the start of the text.
 */
#include "memo_model.h"

#include "qstring_utf16.h"
#include "word_rule.h"
#include "wrap_rules.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace porlak::memo {
namespace {

// No cluster or word the caret steps over is longer than this.
constexpr std::size_t kReach = 64;
constexpr std::size_t kWordReach = 256;

}  // namespace

MemoModel::MemoModel(TextObserver& observer) : observer_(observer) {}

// Leaves the text alone and tells the observer nothing. The history is dropped because its
// positions hold only for the text it was recorded on.
void MemoModel::reset()
{
    caret_ = anchor_ = 0;
    after_row_ = false;
    goal_x_ = -1;
    undo_.clear();
}

// Any call ends a run of vertical moves by dropping the goal column. edit(), undo() and redo() set
// the caret fields themselves, so undo_.close() is not called between successive edits.
void MemoModel::setCaret(std::size_t pos, bool keep_anchor, bool after_row)
{
    caret_ = std::min(pos, text_.size());
    after_row_ = after_row;
    if (!keep_anchor)
        anchor_ = caret_;
    goal_x_ = -1;
    undo_.close();
}

void MemoModel::select(std::size_t anchor, std::size_t caret)
{
    // The anchor is clamped here because setCaret() leaves it untouched when told to keep it.
    anchor_ = std::min(anchor, text_.size());
    setCaret(caret, true);
}

void MemoModel::move(Motion motion, bool extend, RowNavigator& rows)
{
    std::size_t to = caret_;
    bool after_row = false;
    bool vertical = motion == Motion::NextLine || motion == Motion::PrevLine || motion == Motion::NextPage ||
                    motion == Motion::PrevPage;
    // Measured at the first vertical move of a run and then kept, so passing through a short row
    // doesn't pull the caret sideways for good. A negative value means no goal is set.
    if (vertical && goal_x_ < 0)
        goal_x_ = rows.xOf(caret_, after_row_);
    switch (motion) {
    case Motion::NextChar:
        // A plain step with a selection only collapses it: with 3 to 7 selected the caret lands on
        // 7, not one cluster further.
        to = hasSelection() && !extend ? selectionEnd() : nextCluster(caret_);
        break;
    case Motion::PrevChar:
        to = hasSelection() && !extend ? selectionStart() : prevCluster(caret_);
        break;
    case Motion::NextWord:
        to = wordEdge(caret_, true);
        break;
    case Motion::PrevWord:
        to = wordEdge(caret_, false);
        break;
    case Motion::NextLine:
    case Motion::PrevLine:
    case Motion::NextPage:
    case Motion::PrevPage: {
        bool down = motion == Motion::NextLine || motion == Motion::NextPage;
        // A page is one row less than the view shows, so successive pages overlap, and at least
        // one row, so a tiny view still moves.
        int steps = motion == Motion::NextLine || motion == Motion::PrevLine ? 1 : std::max(1, rows.pageRows() - 1);
        int moved = 0;
        to = rows.rowsAway(caret_, after_row_, down ? steps : -steps, goal_x_, &moved, &after_row);
        // Past the first or the last row is the start or the end of the text.
        if (moved == 0)
            to = down ? text_.size() : 0;
        break;
    }
    case Motion::StartOfLine:
        to = rows.rowStart(caret_, after_row_);
        break;
    case Motion::EndOfLine:
        to = rows.rowEnd(caret_, after_row_, &after_row);
        break;
    case Motion::StartOfText:
        to = 0;
        break;
    case Motion::EndOfText:
        to = text_.size();
        break;
    }
    // setCaret() clears the goal, so a vertical move has to put it back afterwards.
    double goal = goal_x_;
    setCaret(to, extend, after_row);
    if (vertical)
        goal_x_ = goal;
}

// The line is looked up before the text changes, and the observer is called once on the old text
// and once on the new. Removal comes first because both halves of the edit share one position.
void MemoModel::apply(const Edit& change)
{
    std::size_t line = text_.lineOf(change.pos);
    observer_.aboutToApply(change);
    text_.remove(change.pos, change.removed.size());
    text_.insert(change.pos, change.inserted);
    observer_.applied(change, line);
}

// Edits apply in order, so each position refers to the text left by the edits before it, while the
// caret and anchor given are positions in the final text. Refusal comes before any change and
// leaves the text, caret and history as they were.
bool MemoModel::edit(std::vector<Edit> edits, std::size_t anchor_after, std::size_t caret_after, EditKind kind)
{
    if (!observer_.mayEdit(edits))
        return false;
    UndoStep step;
    step.anchor_before = anchor_;
    step.caret_before = caret_;
    for (const Edit& change : edits)
        apply(change);
    anchor_ = step.anchor_after = anchor_after;
    caret_ = step.caret_after = caret_after;
    after_row_ = false;
    goal_x_ = -1;
    step.edits = std::move(edits);
    undo_.record(std::move(step), kind);
    return true;
}

bool MemoModel::replaceSelection(TextTree text, EditKind kind)
{
    Edit change;
    change.pos = selectionStart();
    change.removed = text_.copy(change.pos, selectionEnd() - change.pos);
    change.inserted = std::move(text);
    if (change.removed.empty() && change.inserted.empty())
        return false;
    // Computed before the move below empties the edit. Replacing 5 to 8 with two units puts the
    // caret at 7.
    std::size_t caret = change.pos + change.inserted.size();
    return edit({std::move(change)}, caret, caret, kind);
}

bool MemoModel::insertAt(std::size_t pos, TextTree text)
{
    Edit change;
    change.pos = pos;
    change.inserted = std::move(text);
    if (change.inserted.empty())
        return false;
    std::size_t caret = pos + change.inserted.size();
    return edit({std::move(change)}, caret, caret, EditKind::Other);
}

// A selection overrides the range given. An empty range, such as backspacing at the start of the
// text, records no step.
bool MemoModel::eraseSelectionOr(std::size_t from, std::size_t to, EditKind kind)
{
    if (hasSelection()) {
        from = selectionStart();
        to = selectionEnd();
        kind = EditKind::Other;
    }
    if (from >= to)
        return false;
    Edit change;
    change.pos = from;
    change.removed = text_.copy(from, to - from);
    return edit({std::move(change)}, from, from, kind);
}

// The target is a position in the text before the move, and one inside or touching the selection
// changes nothing. Both edits form one step, so a single undo restores the text.
bool MemoModel::moveSelection(std::size_t to)
{
    std::size_t from = selectionStart(), end = selectionEnd();
    if (to >= from && to <= end)
        return false;
    Edit out{from, text_.copy(from, end - from), {}};
    std::size_t length = out.removed.size();
    // The removal shifts whatever follows it: moving 2 to 5 to position 9 inserts at 6 and selects
    // 6 to 9.
    std::size_t target = to > end ? to - length : to;
    Edit in{target, {}, out.removed};
    return edit({std::move(out), std::move(in)}, target, target + length, EditKind::Other);
}

bool MemoModel::undo()
{
    // Undo and redo only bring back texts the model held before, so nothing refuses them.
    const UndoStep* step = undo_.undo();
    if (!step)
        return false;
    // Undone last to first with the two texts swapped, since each position is valid only once the
    // later edits are gone.
    for (auto it = step->edits.rbegin(); it != step->edits.rend(); ++it)
        apply({it->pos, it->inserted, it->removed});
    anchor_ = step->anchor_before;
    caret_ = step->caret_before;
    after_row_ = false;
    goal_x_ = -1;
    return true;
}

bool MemoModel::redo()
{
    const UndoStep* step = undo_.redo();
    if (!step)
        return false;
    for (const Edit& change : step->edits)
        apply(change);
    anchor_ = step->anchor_after;
    caret_ = step->caret_after;
    after_row_ = false;
    goal_x_ = -1;
    return true;
}

std::size_t MemoModel::nextCluster(std::size_t pos) const
{
    if (pos >= text_.size())
        return text_.size();
    std::size_t line = text_.lineOf(pos);
    std::size_t line_start = text_.lineStart(line), line_end = text_.lineEnd(line);
    if (pos >= line_end)
        return pos + 1;
    // Boundaries can depend on the characters before them, so the window also reaches back, but
    // not beyond the line.
    std::size_t from = pos - std::min(pos - line_start, kReach);
    std::size_t to = std::min(line_end, pos + kReach);
    QString window = to_qstring(text_.slice(from, to - from));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(qsizetype(pos - from));
    qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + std::size_t(next);
}

std::size_t MemoModel::prevCluster(std::size_t pos) const
{
    if (pos == 0)
        return 0;
    std::size_t line = text_.lineOf(pos);
    std::size_t line_start = text_.lineStart(line);
    if (pos == line_start)
        return pos - 1;
    std::size_t from = pos - std::min(pos - line_start, kReach);
    std::size_t to = std::min(text_.lineEnd(line), pos + kReach);
    QString window = to_qstring(text_.slice(from, to - from));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(qsizetype(pos - from));
    qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + std::size_t(previous);
}

// Takes only the voiced mark off a longer cluster that ends in one; other clusters go whole. At
// position 0 the length test fails first, so no unit before the text is read.
std::size_t MemoModel::backspaceStart(std::size_t pos) const
{
    std::size_t start = prevCluster(pos);
    return pos - start > 1 && isHalfWidthVoicedMark(text_.at(pos - 1)) ? pos - 1 : start;
}

MemoModel::LineWindow MemoModel::lineWindow(std::size_t pos, std::size_t reach) const
{
    std::size_t line = text_.lineOf(pos);
    std::size_t line_start = text_.lineStart(line), line_end = text_.lineEnd(line);
    std::size_t from = pos - std::min(pos - line_start, reach);
    std::size_t to = std::min(line_end, pos + reach);
    // One unit more on each side tells whether an edge would cut a character from what
    // joins it; such an edge moves inwards.
    std::size_t wide_from = from > line_start ? from - 1 : from;
    std::size_t wide_to = to < line_end ? to + 1 : to;
    std::u16string text = text_.slice(wide_from, wide_to - wide_from);
    // Neither edge passes pos, so it stays inside the window. With pos 300 in a line from 0 and a
    // reach of 256, the window starts at 44, or at 45 if unit 44 joins unit 43.
    std::size_t first = from - wide_from, last = to - wide_from, at = pos - wide_from;
    while (first < at && !isClusterStart(text, first))
        ++first;
    while (last > at && !isClusterStart(text, last))
        --last;
    return {wide_from + first, text.substr(first, last - first)};
}

std::size_t MemoModel::wordEdge(std::size_t pos, bool forward) const
{
    std::size_t line = text_.lineOf(pos);
    std::size_t line_start = text_.lineStart(line), line_end = text_.lineEnd(line);
    if (forward && pos >= line_end)
        return std::min(pos + 1, text_.size());
    if (!forward && pos <= line_start)
        return pos == 0 ? 0 : pos - 1;
    LineWindow window = lineWindow(pos, kWordReach);
    std::size_t at = pos - window.from;
    // To the start of the next word, or of this one, passing spaces.
    if (forward) {
        // The first call leaves the current word; if that lands on a space, the second passes the
        // spaces.
        at = wordEnd(window.text, at);
        if (isSpaceAt(window.text, at))
            at = wordEnd(window.text, at);
    } else {
        std::size_t start = wordStart(window.text, at);
        if (start > 0 && isSpaceAt(window.text, start))
            start = wordStart(window.text, start);
        at = start;
    }
    return window.from + at;
}

void MemoModel::wordAt(std::size_t pos, std::size_t* word_from, std::size_t* word_to) const
{
    *word_from = *word_to = pos;
    std::size_t line = text_.lineOf(pos);
    std::size_t line_start = text_.lineStart(line), line_end = text_.lineEnd(line);
    if (line_start == line_end)
        return;
    // The word of the character right of pos, or left of it at the end of the line.
    if (pos == line_end)
        pos = prevCluster(pos);
    LineWindow window = lineWindow(pos, kWordReach);
    // The end is found first and the start sought back from it, because looking back from the
    // first unit of a word would find the word before.
    std::size_t end = wordEnd(window.text, pos - window.from);
    *word_from = window.from + wordStart(window.text, end);
    *word_to = window.from + end;
}

}  // namespace porlak::memo
