#include "text_memo_accessible.h"

#include "text_memo.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Words and sentences are looked for this far around an offset, within its line.
constexpr int kReach = 1024;

}  // namespace

TextMemoAccessible::TextMemoAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText)
{
}

QAccessibleInterface* TextMemoAccessible::create(const QString& class_name, QObject* object)
{
    if (class_name == QLatin1String("TextMemo") && object && object->isWidgetType())
        return new TextMemoAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

TextMemo* TextMemoAccessible::memo() const
{
    return static_cast<TextMemo*>(widget());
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
        return memo()->textRange(0, memo()->buffer_.size());
    return QAccessibleWidget::text(which);
}

void TextMemoAccessible::selection(int index, int* start, int* end) const
{
    *start = *end = 0;
    if (index == 0 && memo()->hasSelection()) {
        *start = int(memo()->selectionStart());
        *end = int(memo()->selectionEnd());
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
        memo()->select(std::size_t(std::max(start, 0)), std::size_t(std::max(end, 0)));
}

int TextMemoAccessible::cursorPosition() const
{
    return int(memo()->caretPosition());
}

void TextMemoAccessible::setCursorPosition(int position)
{
    memo()->select(std::size_t(std::max(position, 0)), std::size_t(std::max(position, 0)));
}

QString TextMemoAccessible::text(int start, int end) const
{
    return memo()->textRange(std::size_t(std::max(start, 0)), std::size_t(std::max(end, 0)));
}

int TextMemoAccessible::characterCount() const
{
    return int(memo()->buffer_.size());
}

void TextMemoAccessible::unitAt(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    TextMemo* m = memo();
    auto length = int(m->buffer_.size());
    offset = std::clamp(offset, 0, length);
    const porlak::memo::TextTree& buffer = m->buffer_;
    std::size_t line = buffer.lineOf(std::size_t(offset));
    auto line_start = int(buffer.lineStart(line));
    auto line_end = int(buffer.lineEnd(line));
    switch (boundary) {
    case QAccessible::CharBoundary:
        *start = offset;
        *end = int(m->nextCluster(std::size_t(offset)));
        return;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        *start = line_start;
        *end = std::min(line_end + 1, length);
        return;
    case QAccessible::NoBoundary:
        *start = 0;
        *end = length;
        return;
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        break;
    }
    int from = std::max(line_start, offset - kReach), to = std::min(line_end, offset + kReach);
    QString window = m->textRange(std::size_t(from), std::size_t(to));
    QTextBoundaryFinder finder(boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                      : QTextBoundaryFinder::Sentence,
                               window);
    int at = std::min(offset - from, int(window.size()));
    finder.setPosition(at);
    int begin = finder.isAtBoundary() ? at : int(finder.toPreviousBoundary());
    finder.setPosition(at);
    int next = int(finder.toNextBoundary());
    *start = from + std::max(begin, 0);
    *end = next < 0 ? to : from + next;
    if (*end <= *start)  // at the end of a line the unit is its break
        *end = std::min(*start + 1, length);
}

QString TextMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                         int* end) const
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
    QRect rect = memo()->rectOf(std::size_t(std::max(offset, 0)));
    if (rect.isNull())
        return rect;
    return QRect(memo()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TextMemoAccessible::offsetAtPoint(const QPoint& point) const
{
    QPoint local = memo()->viewport()->mapFromGlobal(point);
    if (!memo()->viewport()->rect().contains(local))
        return -1;
    return int(memo()->positionAt(local));
}

void TextMemoAccessible::scrollToSubstring(int start, int end)
{
    memo()->select(std::size_t(std::max(start, 0)), std::size_t(std::max(end, 0)));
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
    memo()->select(std::size_t(std::max(start, 0)), std::size_t(std::max(end, 0)));
    if (memo()->hasSelection() || !text.isEmpty())
        memo()->replaceSelection(text, porlak::memo::EditKind::Other);
}
