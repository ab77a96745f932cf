// Editing: changes to the text, the caret and selection, undo and keys.
#include "text_memo.h"

#include "wrap_rules.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// Text from outside (clipboard, drops, input methods) may end lines with CR LF or CR; in
// the memo every line ends with LF.
std::u16string normalisedBreaks(const QString& text)
{
    std::u16string out;
    out.reserve(std::size_t(text.size()));
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (data[i] == u'\r') {
            out.push_back(u'\n');
            if (i + 1 < text.size() && data[i + 1] == u'\n')
                ++i;
        } else {
            out.push_back(data[i]);
        }
    }
    return out;
}

std::size_t countBreaks(std::u16string_view text)
{
    return std::size_t(std::count(text.begin(), text.end(), u'\n'));
}

}  // namespace

bool TextMemo::isRedoKey(const QKeyEvent* event)
{
    // Windows' Ctrl+Y and the Ctrl+Shift+Z of other systems both redo, whatever the desktop.
    Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    return event->matches(QKeySequence::Redo) || (event->key() == Qt::Key_Y && held == Qt::ControlModifier) ||
           (event->key() == Qt::Key_Z && held == (Qt::ControlModifier | Qt::ShiftModifier));
}

void TextMemo::apply(const Edit& change)
{
    abandonComposition();
    if (weight_known_)
        weight_ = weight_ - weigh(change.removed) + weigh(change.inserted);
    std::size_t line = buffer_.lineOf(change.pos);
    ShownChange before = shownChangeBefore(change);
    buffer_.remove(change.pos, change.removed.size());
    buffer_.insert(change.pos, change.inserted);
    shown_.replaced(change.pos, change.removed.size(), change.inserted.size());
    afterTextChange(change, line, countBreaks(change.removed), countBreaks(change.inserted));
    tellChange(before, change);
}

bool TextMemo::fitsCapacity(const std::vector<Edit>& edits)
{
    std::uint64_t size = buffer_.size();
    for (const Edit& change : edits)
        size = size - change.removed.size() + change.inserted.size();
    // Far from the capacity the length alone tells, so most edits weigh nothing.
    if (capacity_ == UINT64_MAX || size <= capacity_ / kHeaviestUnit)
        return true;
    if (!weight_known_) {
        constexpr std::size_t kPiece = std::size_t(1) << 20;
        weight_ = 0;
        for (std::size_t at = 0; at < buffer_.size(); at += kPiece)
            weight_ += weigh(buffer_.slice(at, std::min(kPiece, buffer_.size() - at)));
        weight_known_ = true;
    }
    std::uint64_t lighter = 0, heavier = 0;
    for (const Edit& change : edits) {
        lighter += weigh(change.removed);
        heavier += weigh(change.inserted);
    }
    // An edit that makes a text lighter is let through even past the capacity, so that
    // a text loaded too heavy can be cut down to a size that saves.
    if (heavier <= lighter || weight_ - lighter + heavier <= capacity_)
        return true;
    emit editRefused();
    return false;
}

bool TextMemo::edit(std::vector<Edit> edits, std::size_t anchor_after, std::size_t caret_after, EditKind kind)
{
    if (!fitsCapacity(edits))
        return false;
    porlak::memo::UndoStep step;
    step.anchor_before = anchor_;
    step.caret_before = caret_;
    for (const Edit& change : edits)
        apply(change);
    anchor_ = anchor_after;
    caret_ = caret_after;
    step.anchor_after = anchor_;
    step.caret_after = caret_;
    step.edits = std::move(edits);
    undo_.record(std::move(step), kind);
    desired_x_ = -1;
    ensureCaretVisible();
    tellCaret();
    emit userEdited();
    return true;
}

void TextMemo::replaceSelection(const QString& text, EditKind kind)
{
    Edit change;
    change.pos = selectionStart();
    change.removed = buffer_.slice(change.pos, selectionEnd() - change.pos);
    change.inserted = normalisedBreaks(text);
    if (change.removed.empty() && change.inserted.empty())
        return;
    std::size_t caret = change.pos + change.inserted.size();
    edit({std::move(change)}, caret, caret, kind);
}

bool TextMemo::insertAt(std::size_t pos, const QString& text)
{
    Edit change;
    change.pos = pos;
    change.inserted = normalisedBreaks(text);
    if (change.inserted.empty())
        return false;
    std::size_t caret = pos + change.inserted.size();
    return edit({std::move(change)}, caret, caret, EditKind::Other);
}

void TextMemo::eraseSelectionOr(std::size_t from, std::size_t to, EditKind kind)
{
    if (hasSelection()) {
        from = selectionStart();
        to = selectionEnd();
    }
    if (from >= to)
        return;
    Edit change;
    change.pos = from;
    change.removed = buffer_.slice(from, to - from);
    edit({std::move(change)}, from, from, hasSelection() ? EditKind::Other : kind);
}

void TextMemo::undo()
{
    const porlak::memo::UndoStep* step = undo_.undo();
    if (!step)
        return;
    for (auto it = step->edits.rbegin(); it != step->edits.rend(); ++it)
        apply({it->pos, it->inserted, it->removed});
    anchor_ = step->anchor_before;
    caret_ = step->caret_before;
    desired_x_ = -1;
    ensureCaretVisible();
    tellCaret();
    emit userEdited();
}

void TextMemo::redo()
{
    const porlak::memo::UndoStep* step = undo_.redo();
    if (!step)
        return;
    for (const Edit& change : step->edits)
        apply(change);
    anchor_ = step->anchor_after;
    caret_ = step->caret_after;
    desired_x_ = -1;
    ensureCaretVisible();
    tellCaret();
    emit userEdited();
}

void TextMemo::setCaret(std::size_t pos, bool keep_anchor, bool after_row)
{
    abandonComposition();
    caret_ = std::min(pos, buffer_.size());
    caret_after_row_ = after_row;
    if (!keep_anchor)
        anchor_ = caret_;
    undo_.close();
    caret_shown_ = true;
    ensureCaretVisible();
    tellCaret();
}

void TextMemo::select(std::size_t anchor, std::size_t caret)
{
    anchor_ = std::min(anchor, buffer_.size());
    setCaret(caret, true);
}

void TextMemo::moveCaret(Move move, bool keep_anchor)
{
    std::size_t to = caret_;
    bool after_row = false;
    bool vertical = move == Move::NextLine || move == Move::PrevLine || move == Move::NextPage ||
                    move == Move::PrevPage;
    if (vertical && desired_x_ < 0)
        desired_x_ = xOf(caret_);

    switch (move) {
    case Move::NextChar:
        to = hasSelection() && !keep_anchor ? selectionEnd() : nextCluster(caret_);
        break;
    case Move::PrevChar:
        to = hasSelection() && !keep_anchor ? selectionStart() : prevCluster(caret_);
        break;
    case Move::NextWord:
        to = wordEdge(caret_, true);
        break;
    case Move::PrevWord:
        to = wordEdge(caret_, false);
        break;
    case Move::NextLine:
    case Move::PrevLine:
    case Move::NextPage:
    case Move::PrevPage: {
        RowPos row = caretRow();
        bool down = move == Move::NextLine || move == Move::NextPage;
        int steps = move == Move::NextLine || move == Move::PrevLine ? 1 : std::max(1, visibleRows() - 1);
        int moved = 0;
        while (moved < steps && (down ? nextRow(row) : prevRow(row)))
            ++moved;
        if (moved == 0)
            to = down ? buffer_.size() : 0;
        else
            to = positionIn(row, desired_x_, &after_row);
        if (moved > 0 && steps > 1) {
            // A page key moves the view by as much as the caret.
            for (int i = 0; i < moved && (down ? nextRow(top_) : prevRow(top_)); ++i) {
            }
        }
        break;
    }
    case Move::StartOfLine: {
        RowPos row = caretRow();
        to = buffer_.lineStart(row.line) + rowStartColumn(row);
        break;
    }
    case Move::EndOfLine: {
        RowPos row = caretRow();
        std::size_t line_start = buffer_.lineStart(row.line);
        std::uint32_t end = rowEndColumn(row);
        to = line_start + end;
        // A wrapped row ends where the next begins: stop before a space that hangs at its
        // end, or else stay at the end of this row rather than the start of the next.
        if (end < buffer_.lineLength(row.line)) {
            if (end > rowStartColumn(row) && porlak::memo::hangsAtRowEnd(buffer_.at(to - 1)))
                --to;
            else
                after_row = true;
        }
        break;
    }
    case Move::StartOfText:
        to = 0;
        break;
    case Move::EndOfText:
        to = buffer_.size();
        break;
    }
    if (!vertical)
        desired_x_ = -1;
    setCaret(to, keep_anchor, after_row);
    if (keep_anchor)
        publishSelection();
}

QString TextMemo::textRange(std::size_t from, std::size_t to) const
{
    from = std::min(from, buffer_.size());
    to = std::clamp(to, from, buffer_.size());
    std::u16string text = buffer_.slice(from, to - from);
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

QString TextMemo::selectedText() const
{
    return textRange(selectionStart(), selectionEnd());
}

void TextMemo::deleteSelection()
{
    if (hasSelection())
        eraseSelectionOr(caret_, caret_);
}

void TextMemo::selectAll()
{
    anchor_ = 0;
    setCaret(buffer_.size(), true);
    publishSelection();
}

bool TextMemo::handleKey(QKeyEvent* event)
{
    struct Binding {
        QKeySequence::StandardKey key;
        Move move;
        bool extend;
    };
    static const Binding kMoves[] = {
        {QKeySequence::MoveToNextChar, Move::NextChar, false},
        {QKeySequence::MoveToPreviousChar, Move::PrevChar, false},
        {QKeySequence::MoveToNextWord, Move::NextWord, false},
        {QKeySequence::MoveToPreviousWord, Move::PrevWord, false},
        {QKeySequence::MoveToNextLine, Move::NextLine, false},
        {QKeySequence::MoveToPreviousLine, Move::PrevLine, false},
        {QKeySequence::MoveToNextPage, Move::NextPage, false},
        {QKeySequence::MoveToPreviousPage, Move::PrevPage, false},
        {QKeySequence::MoveToStartOfLine, Move::StartOfLine, false},
        {QKeySequence::MoveToEndOfLine, Move::EndOfLine, false},
        {QKeySequence::MoveToStartOfDocument, Move::StartOfText, false},
        {QKeySequence::MoveToEndOfDocument, Move::EndOfText, false},
        {QKeySequence::SelectNextChar, Move::NextChar, true},
        {QKeySequence::SelectPreviousChar, Move::PrevChar, true},
        {QKeySequence::SelectNextWord, Move::NextWord, true},
        {QKeySequence::SelectPreviousWord, Move::PrevWord, true},
        {QKeySequence::SelectNextLine, Move::NextLine, true},
        {QKeySequence::SelectPreviousLine, Move::PrevLine, true},
        {QKeySequence::SelectNextPage, Move::NextPage, true},
        {QKeySequence::SelectPreviousPage, Move::PrevPage, true},
        {QKeySequence::SelectStartOfLine, Move::StartOfLine, true},
        {QKeySequence::SelectEndOfLine, Move::EndOfLine, true},
        {QKeySequence::SelectStartOfDocument, Move::StartOfText, true},
        {QKeySequence::SelectEndOfDocument, Move::EndOfText, true},
    };
    for (const Binding& binding : kMoves) {
        if (event->matches(binding.key)) {
            moveCaret(binding.move, binding.extend);
            return true;
        }
    }

    if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->matches(QKeySequence::Undo))
        undo();
    else if (isRedoKey(event))
        redo();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste(QClipboard::Clipboard);
    else if (event->matches(QKeySequence::Delete))
        eraseSelectionOr(caret_, nextCluster(caret_), EditKind::Deleting);
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        eraseSelectionOr(caret_, wordEdge(caret_, true));
    else if (event->matches(QKeySequence::DeleteStartOfWord))
        eraseSelectionOr(wordEdge(caret_, false), caret_);
    else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        eraseSelectionOr(prevCluster(caret_), caret_, EditKind::Backspacing);
    else if (event->matches(QKeySequence::InsertParagraphSeparator) ||
             event->matches(QKeySequence::InsertLineSeparator))
        replaceSelection(QStringLiteral("\n"), EditKind::Typing);
    else {
        QString text = event->text();
        bool printable = !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
            return c.category() == QChar::Other_Control;
        });
        // Ctrl or Alt alone makes a command, not text; both together are AltGr on Windows.
        Qt::KeyboardModifiers command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (!printable || command == Qt::ControlModifier || command == Qt::AltModifier)
            return false;
        replaceSelection(text, EditKind::Typing);
    }
    return true;
}
