// The pointer: clicks, selecting by dragging, middle-click paste, the right-click menu
// and dragging text in and out.
#include "text_memo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QInputMethod>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

namespace porlak {

void TextMemo::mousePressEvent(QMouseEvent* event)
{
    // Text still being composed is typed before the caret moves away from it.
    if (!preedit_.isEmpty())
        QGuiApplication::inputMethod()->commit();
    QPoint point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection()) {
            porlak::memo::TextTree text = textOf(clipboard->mimeData(QClipboard::Selection));
            std::size_t at = positionAt(point);
            setCaret(at, false);
            if (!text.empty())
                insertAt(at, std::move(text));
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    click_pending_ = true;
    if (isTripleClick(event)) {
        selectLine(positionAt(point));
        return;
    }
    bool after_row = false;
    std::size_t at = positionAt(point, &after_row);
    bool extend = event->modifiers() & Qt::ShiftModifier;
    if (!extend && hasSelection() && at >= selectionStart() && at < selectionEnd()) {
        drag_pending_ = true;
        press_point_ = point;
        return;
    }
    setCaret(at, extend, after_row);
    selecting_ = true;
}

void TextMemo::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    QPoint point = event->position().toPoint();
    if (drag_pending_) {
        if ((point - press_point_).manhattanLength() >= QApplication::startDragDistance()) {
            drag_pending_ = false;
            startDrag();
        }
        return;
    }
    if (selecting_) {
        bool after_row = false;
        std::size_t at = positionAt(point, &after_row);
        setCaret(at, true, after_row);
    }
}

void TextMemo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (drag_pending_) {
        drag_pending_ = false;
        setCaret(positionAt(press_point_), false);
    }
    if (selecting_)
        publishSelection();
    selecting_ = false;
    if (click_pending_ && viewport()->rect().contains(event->position().toPoint()))
        emit clicked();
    click_pending_ = false;
}

void TextMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    QPoint point = event->position().toPoint();
    std::size_t from, to;
    model_.wordAt(characterAt(point), &from, &to);
    select(from, to);
    publishSelection();
    double_click_ = {true, event->timestamp(), point};
}

bool TextMemo::isTripleClick(const QMouseEvent* event)
{
    // A third click soon after a double click, where it was.
    bool triple =
        double_click_.armed &&
        event->timestamp() - double_click_.time < std::uint64_t(QApplication::doubleClickInterval()) &&
        (event->position().toPoint() - double_click_.point).manhattanLength() < QApplication::startDragDistance();
    double_click_.armed = false;
    return triple;
}

void TextMemo::selectLine(std::size_t pos)
{
    // The whole line with its break, so it can be moved or copied as a line.
    std::size_t line = buffer_.lineOf(pos);
    select(buffer_.lineStart(line),
           line + 1 < buffer_.lineCount() ? buffer_.lineStart(line + 1) : buffer_.lineEnd(line));
    publishSelection();
}

std::size_t TextMemo::characterAt(QPoint point)
{
    // positionAt gives the nearest caret stop; the character hit is the one under the point.
    bool after_row = false;
    std::size_t at = positionAt(point, &after_row);
    std::size_t line_start = buffer_.lineStart(buffer_.lineOf(at));
    if (at > line_start && (after_row || point.x() - margin_ + h_offset_ < xIn(rowPosOf(at), at)))
        at = model_.prevCluster(at);
    return at;
}

void TextMemo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto action) {
        QAction* item = menu.addAction(text, this, action);
        item->setShortcut(key);
        item->setEnabled(enabled);
    };
    // The words of Qt's own text widgets, so Qt's translations carry them; porlak's own
    // translations word them as the desktop does where Qt's differ.
    auto text = [](const char* source) { return QCoreApplication::translate("QWidgetTextControl", source); };
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    add(text(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Undo")), QKeySequence::Undo, model_.canUndo(),
        [this] { undo(); });
    add(text(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Redo")), QKeySequence::Redo, model_.canRedo(),
        [this] { redo(); });
    menu.addSeparator();
    add(text(QT_TRANSLATE_NOOP("QWidgetTextControl", "Cu&t")), QKeySequence::Cut, hasSelection(), [this] { cut(); });
    add(text(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Copy")), QKeySequence::Copy, hasSelection(), [this] { copy(); });
    add(text(QT_TRANSLATE_NOOP("QWidgetTextControl", "&Paste")), QKeySequence::Paste, data && data->hasText(),
        [this] { paste(QClipboard::Clipboard); });
    add(text(QT_TRANSLATE_NOOP("QWidgetTextControl", "Delete")), QKeySequence::UnknownKey, hasSelection(),
        [this] { deleteSelection(); });
    menu.addSeparator();
    add(text(QT_TRANSLATE_NOOP("QWidgetTextControl", "Select All")), QKeySequence::SelectAll, buffer_.size() > 0,
        [this] { selectAll(); });
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        QRect caret = rectOf(model_.caret());
        if (!caret.isNull())
            at = viewport()->mapToGlobal(caret.bottomLeft());
        // Opened from the keyboard its first item is current, as on other desktops, so a
        // screen reader announces the menu as it opens and Enter has something to take.
        QTimer::singleShot(0, &menu, [&menu] {
            for (QAction* item : menu.actions())
                if (item->isEnabled() && !item->isSeparator())
                    return menu.setActiveAction(item);
        });
    }
    menu.exec(at);
}

void TextMemo::startDrag()
{
    std::size_t from = selectionStart(), to = selectionEnd();
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataOf(from, to));
    dropped_here_ = false;
    Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A move into another widget takes the text out of this one; a move within the memo
    // was done whole by the drop.
    if (action == Qt::MoveAction && !dropped_here_) {
        model_.select(from, to);
        eraseSelectionOr(from, to);
    }
}

void TextMemo::dragEnterEvent(QDragEnterEvent* event)
{
    if (holdsText(event->mimeData()))
        event->acceptProposedAction();
}

void TextMemo::dragMoveEvent(QDragMoveEvent* event)
{
    std::size_t at = positionAt(event->position().toPoint());
    bool inside_own = event->source() == this && at >= selectionStart() && at <= selectionEnd();
    if (!holdsText(event->mimeData()) || inside_own) {
        drop_pos_ = SIZE_MAX;
        event->ignore();
    } else {
        drop_pos_ = at;
        event->acceptProposedAction();
    }
    viewport()->update();
}

void TextMemo::dragLeaveEvent(QDragLeaveEvent*)
{
    drop_pos_ = SIZE_MAX;
    viewport()->update();
}

void TextMemo::dropEvent(QDropEvent* event)
{
    drop_pos_ = SIZE_MAX;
    std::size_t at = positionAt(event->position().toPoint());
    porlak::memo::TextTree text = textOf(event->mimeData());
    if (text.empty()) {
        event->ignore();
        return;
    }
    if (event->source() == this && at >= selectionStart() && at <= selectionEnd()) {
        // Dropped onto itself, or at its own edge: nothing changes, and the drag must not
        // take the text out either.
        dropped_here_ = true;
        event->ignore();
        viewport()->update();
        return;
    }
    event->acceptProposedAction();
    if (event->source() == this && event->dropAction() == Qt::MoveAction) {
        // Moving text within the memo is one step: out of its place and in at the drop.
        dropped_here_ = true;
        if (model_.moveSelection(at))
            edited();
        return;
    }
    std::size_t before = buffer_.size();
    const std::size_t old_anchor = model_.anchor(), old_caret = model_.caret();
    setCaret(at, false);
    if (!insertAt(at, std::move(text))) {
        // Refused: the caret goes back to where it was, and a program that moved the text
        // here keeps it.
        event->ignore();
        model_.select(old_anchor, old_caret);
        viewport()->update();
        return;
    }
    model_.select(at, at + (buffer_.size() - before));
    viewport()->update();
}

}  // namespace porlak
