#include "text_memo_accessible.h"

#include "qstring_utf16.h"
#include "text_memo.h"

#include <QAccessible>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace porlak {

namespace {

// Words and sentences are looked for this far around an offset, within its line.
constexpr std::size_t kReach = 1024;
// A text-changed event carries at most this many characters, so that a whole text
// that was loaded or replaced goes out in messages that the accessibility bus takes.
constexpr std::size_t kEventPiece = std::size_t(1) << 20;

}  // namespace

TextMemoAccessible::TextMemoAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

QAccessibleInterface* TextMemoAccessible::create(const QString& class_name, QObject* object)
{
    if (class_name == QLatin1String("porlak::TextMemo") && object && object->isWidgetType())
        return new TextMemoAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

TextMemo* TextMemoAccessible::memo() const
{
    return static_cast<TextMemo*>(widget());
}

std::size_t TextMemoAccessible::positionOf(int offset) const
{
    return memo()->shown_.position(std::size_t(std::max(offset, 0)));
}

int TextMemoAccessible::offsetOf(std::size_t pos) const
{
    return int(memo()->shown_.shownOffset(pos));
}

void* TextMemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextMemoAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString TextMemoAccessible::text(QAccessible::Text which) const
{
    if (which == QAccessible::Value)
        return to_qstring(memo()->shown_.text(0, memo()->buffer_.size()));
    return QAccessibleWidget::text(which);
}

void TextMemoAccessible::selection(int index, int* start, int* end) const
{
    *start = *end = 0;
    if (index == 0 && memo()->hasSelection()) {
        *start = offsetOf(memo()->selectionStart());
        *end = offsetOf(memo()->selectionEnd());
    }
}

int TextMemoAccessible::selectionCount() const
{
    return memo()->hasSelection() ? 1 : 0;
}

void TextMemoAccessible::addSelection(int start, int end)
{
    setSelection(0, start, end);
}

void TextMemoAccessible::removeSelection(int index)
{
    if (index == 0)
        memo()->select(memo()->caretPosition(), memo()->caretPosition());
}

void TextMemoAccessible::setSelection(int index, int start, int end)
{
    if (index == 0)
        memo()->select(positionOf(start), positionOf(end));
}

int TextMemoAccessible::cursorPosition() const
{
    return offsetOf(memo()->caretPosition());
}

void TextMemoAccessible::setCursorPosition(int position)
{
    std::size_t pos = positionOf(position);
    memo()->select(pos, pos);
}

QString TextMemoAccessible::text(int start, int end) const
{
    if (end <= start)
        return QString();
    return to_qstring(memo()->shown_.shownText(std::size_t(std::max(start, 0)), std::size_t(end)));
}

int TextMemoAccessible::characterCount() const
{
    return int(memo()->shown_.size());
}

void TextMemoAccessible::unitAt(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    // Found in the memo's own text, where a carrier is one cluster of a word like any
    // other character, then counted in shown characters.
    TextMemo* m = memo();
    const porlak::memo::TextTree& buffer = m->buffer_;
    std::size_t length = buffer.size();
    std::size_t pos = positionOf(offset);
    std::size_t line = buffer.lineOf(pos);
    std::size_t line_start = buffer.lineStart(line), line_end = buffer.lineEnd(line);
    std::size_t from = pos, to = pos;
    switch (boundary) {
    case QAccessible::CharBoundary:
        to = m->model_.nextCluster(pos);
        break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        from = line_start;
        to = std::min(line_end + 1, length);
        break;
    case QAccessible::NoBoundary:
        from = 0;
        to = length;
        break;
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        std::size_t window_from = std::max(line_start, pos - std::min(pos, kReach));
        std::size_t window_to = std::min(line_end, pos + kReach);
        QString window = to_qstring(buffer.slice(window_from, window_to - window_from));
        QTextBoundaryFinder finder(
            boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, window);
        auto at = qsizetype(pos - window_from);
        finder.setPosition(at);
        qsizetype begin = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
        finder.setPosition(at);
        qsizetype next = finder.toNextBoundary();
        from = window_from + std::size_t(std::max<qsizetype>(begin, 0));
        to = next < 0 ? window_to : window_from + std::size_t(next);
        if (to <= from)  // at the end of a line the unit is its break
            to = std::min(from + 1, length);
        break;
    }
    }
    *start = offsetOf(from);
    *end = offsetOf(to);
}

QString TextMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    unitAt(offset, boundary, start, end);
    return text(*start, *end);
}

QString TextMemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                             int* end) const
{
    int here_start, here_end;
    unitAt(offset, boundary, &here_start, &here_end);
    if (here_start == 0) {
        *start = *end = 0;
        return QString();
    }
    unitAt(here_start - 1, boundary, start, end);
    return text(*start, *end);
}

QString TextMemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                            int* end) const
{
    int here_start, here_end;
    unitAt(offset, boundary, &here_start, &here_end);
    if (here_end >= characterCount()) {
        *start = *end = characterCount();
        return QString();
    }
    unitAt(here_end, boundary, start, end);
    return text(*start, *end);
}

QRect TextMemoAccessible::characterRect(int offset) const
{
    QRect rect = memo()->rectOf(positionOf(offset));
    if (rect.isNull())
        return rect;
    return QRect(memo()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TextMemoAccessible::offsetAtPoint(const QPoint& point) const
{
    QPoint local = memo()->viewport()->mapFromGlobal(point);
    if (!memo()->viewport()->rect().contains(local))
        return -1;
    return offsetOf(memo()->positionAt(local));
}

void TextMemoAccessible::scrollToSubstring(int start, int end)
{
    memo()->select(positionOf(start), positionOf(end));
}

QString TextMemoAccessible::attributes(int offset, int* start, int* end) const
{
    // Plain text: one run without attributes.
    *start = 0;
    *end = characterCount();
    Q_UNUSED(offset);
    return QString();
}

void TextMemoAccessible::deleteText(int start, int end)
{
    replaceText(start, end, QString());
}

void TextMemoAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void TextMemoAccessible::replaceText(int start, int end, const QString& text)
{
    memo()->select(positionOf(start), positionOf(end));
    if (memo()->hasSelection() || !text.isEmpty())
        memo()->replaceSelection(text, porlak::memo::EditKind::Other);
}

// The memo's side: what it tells assistive technology, in shown characters.

namespace {

// The handler that takes every event in the bridge's place (as test tools install), or null.
QAccessible::UpdateHandler installedHandler()
{
    QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(handler);
    return handler;
}

}  // namespace

bool TextMemo::listening()
{
    return QAccessible::isActive() || installedHandler();
}

void TextMemo::tellAssistiveTechnology(QAccessibleEvent&& event)
{
    // Qt passes events on to an installed handler only while a bridge is active; a handler
    // installed where there is none (a platform without one) gets them from here.
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
    else if (QAccessible::UpdateHandler handler = installedHandler())
        handler(&event);
}

TextMemo::ShownChange TextMemo::shownChangeBefore(const Edit& change) const
{
    if (!listening())
        return {};
    return {true, shown_.shownOffset(change.pos), shown_.text(change.pos, change.pos + change.removed.size())};
}

void TextMemo::tellChange(const ShownChange& before, const Edit& change)
{
    if (!before.told)
        return;
    if (!before.removed.empty())
        tellAssistiveTechnology(QAccessibleTextRemoveEvent(this, int(before.offset), to_qstring(before.removed)));
    std::u16string inserted = shown_.text(change.pos, change.pos + change.inserted.size());
    if (!inserted.empty())
        tellAssistiveTechnology(QAccessibleTextInsertEvent(this, int(before.offset), to_qstring(inserted)));
}

void TextMemo::tellTextReplaced(std::size_t old_characters)
{
    // As a text widget does when its whole text is set: the old text goes (as spaces,
    // for it is no longer there), the new one comes, and the caret moves.
    for (std::size_t left = old_characters; left > 0;) {
        std::size_t n = std::min(left, kEventPiece);
        tellAssistiveTechnology(QAccessibleTextRemoveEvent(this, 0, QString(qsizetype(n), QLatin1Char(' '))));
        left -= n;
    }
    std::size_t characters = shown_.size();
    for (std::size_t from = 0; from < characters; from += kEventPiece) {
        std::size_t to = std::min(characters, from + kEventPiece);
        tellAssistiveTechnology(QAccessibleTextInsertEvent(this, int(from), to_qstring(shown_.shownText(from, to))));
    }
    tellCaret();
}

void TextMemo::tellCaret()
{
    if (!listening())
        return;
    if (hasSelection())
        tellAssistiveTechnology(QAccessibleTextSelectionEvent(this, int(shown_.shownOffset(selectionStart())),
                                                              int(shown_.shownOffset(selectionEnd()))));
    tellAssistiveTechnology(QAccessibleTextCursorEvent(this, int(shown_.shownOffset(model_.caret()))));
}

}  // namespace porlak
