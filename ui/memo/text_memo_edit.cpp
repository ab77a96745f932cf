// Editing: what the view does around the model's edits and caret moves, and the keys.
#include "text_memo.h"

#include "codec/encoded_size.h"
#include "qstring_utf16.h"

#include <QKeyEvent>

#include <algorithm>

namespace porlak {

using porlak::memo::Command;
using porlak::memo::Motion;
using porlak::memo::TextTree;

TextTree TextMemo::fromOutside(const QString& text)
{
    // Kept as it is, without a copy, unless its lines end with CR LF or CR.
    auto held = std::make_shared<const QString>(text);
    const std::u16string_view units = utf16_view(*held);
    return TextTree::fromOutside(held, units.data(), units.size());
}

bool TextMemo::mayEdit(const std::vector<Edit>& edits)
{
    return fitsCapacity(edits);
}

void TextMemo::aboutToApply(const Edit& change)
{
    // The composition belongs to the text as it is.
    abandonComposition();
    shown_change_ = shownChangeBefore(change);
}

void TextMemo::applied(const Edit& change, std::size_t line)
{
    ++revision_;
    shown_.replaced(change.pos, change.removed.size(), change.inserted.size());
    afterTextChange(change, line);
    tellChange(shown_change_, change);
    emit textChanged(change, buffer_);
}

bool TextMemo::fitsCapacity(const std::vector<Edit>& edits)
{
    std::uint64_t size = buffer_.size();
    for (const Edit& change : edits)
        size = size - change.removed.size() + change.inserted.size();
    // Far from the capacity the length alone tells, so most edits count no bytes.
    if (capacity_ == UINT64_MAX || size <= capacity_ / cp932::kMostBytesPerUnit)
        return true;
    // Every tree keeps its bytes, so weighing the edits walks no text.
    std::uint64_t removed_bytes = 0, inserted_bytes = 0;
    for (const Edit& change : edits) {
        removed_bytes += change.removed.encodedSize();
        inserted_bytes += change.inserted.encodedSize();
    }
    // An edit that makes a text smaller is let through even past the capacity, so that
    // a text loaded too large can be cut down to a size that saves.
    if (inserted_bytes <= removed_bytes || buffer_.encodedSize() - removed_bytes + inserted_bytes <= capacity_)
        return true;
    emit editRefused();
    return false;
}

void TextMemo::edited()
{
    ensureCaretVisible();
    tellCaret();
    emit userEdited();
}

void TextMemo::replaceSelection(const QString& text, EditKind kind)
{
    replaceSelection(fromOutside(text), kind);
}

void TextMemo::replaceSelectionFromOutside(const QString& text)
{
    replaceSelection(text, EditKind::Other);
}

void TextMemo::replaceSelection(TextTree text, EditKind kind)
{
    if (model_.replaceSelection(std::move(text), kind))
        edited();
}

bool TextMemo::insertAt(std::size_t pos, TextTree text)
{
    if (!model_.insertAt(pos, std::move(text)))
        return false;
    edited();
    return true;
}

void TextMemo::eraseSelectionOr(std::size_t from, std::size_t to, EditKind kind)
{
    if (model_.eraseSelectionOr(from, to, kind))
        edited();
}

void TextMemo::undo()
{
    if (model_.undo())
        edited();
}

void TextMemo::redo()
{
    if (model_.redo())
        edited();
}

void TextMemo::caretMoved()
{
    caret_shown_ = true;
    ensureCaretVisible();
    tellCaret();
}

void TextMemo::setCaret(std::size_t pos, bool keep_anchor, bool after_row)
{
    abandonComposition();
    model_.setCaret(pos, keep_anchor, after_row);
    caretMoved();
}

void TextMemo::select(std::size_t anchor, std::size_t caret)
{
    abandonComposition();
    model_.select(anchor, caret);
    caretMoved();
}

void TextMemo::goToLine(std::size_t line)
{
    const std::size_t start = buffer_.lineStart(std::min(line, buffer_.lineCount() - 1));
    select(start, start);
}

void TextMemo::moveCaret(Motion motion, bool extend)
{
    abandonComposition();
    model_.move(motion, extend, *this);
    caretMoved();
    if (extend)
        publishSelection();
}

void TextMemo::deleteSelection()
{
    if (hasSelection())
        eraseSelectionOr(model_.caret(), model_.caret());
}

void TextMemo::selectAll()
{
    model_.selectAll();
    caretMoved();
    publishSelection();
}

bool TextMemo::handleKey(QKeyEvent* event)
{
    Command command = porlak::memo::commandFor(event->key(), event->modifiers());
    if (command.kind == Command::None)
        return type(event);
    perform(command);
    return true;
}

void TextMemo::perform(const Command& command)
{
    std::size_t caret = model_.caret();
    switch (command.kind) {
    case Command::None:
        break;
    case Command::Move:
    case Command::Select:
        moveCaret(command.motion, command.kind == Command::Select);
        break;
    case Command::SelectAll:
        selectAll();
        break;
    case Command::Undo:
        undo();
        break;
    case Command::Redo:
        redo();
        break;
    case Command::Copy:
        copy();
        break;
    case Command::Cut:
        cut();
        break;
    case Command::Paste:
        paste(QClipboard::Clipboard);
        break;
    case Command::DeleteNext:
        eraseSelectionOr(caret, model_.nextCluster(caret), EditKind::Deleting);
        break;
    case Command::DeletePrevious:
        eraseSelectionOr(model_.backspaceStart(caret), caret, EditKind::Backspacing);
        break;
    case Command::DeleteNextWord:
        eraseSelectionOr(caret, model_.wordEdge(caret, true));
        break;
    case Command::DeletePreviousWord:
        eraseSelectionOr(model_.wordEdge(caret, false), caret);
        break;
    case Command::NewLine:
        replaceSelection(QStringLiteral("\n"), EditKind::Typing);
        break;
    }
}

bool TextMemo::type(QKeyEvent* event)
{
    QString text = event->text();
    bool printable = !text.isEmpty() && std::none_of(text.begin(), text.end(),
                                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    // Ctrl or Alt alone makes a command, not text; both together are AltGr on Windows.
    Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!printable || held == Qt::ControlModifier || held == Qt::AltModifier)
        return false;
    replaceSelection(text, EditKind::Typing);
    return true;
}

}  // namespace porlak
