#include "text_memo_accessible.h"

#include "qstring_utf16.h"
#include "text_memo.h"

#include <QAccessible>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

namespace porlak {

namespace {

// Sentences are looked for this far around an offset, within its line.
constexpr std::size_t kReach = 1024;
// No answer holds more characters than this (at most 4 MiB of UTF-8), so every one fits
// in a message of the accessibility bus; a longer range or unit is cut to a piece of
// this size, and the rest is read piece by piece.
constexpr int kAnswerPiece = 1 << 20;
// A text-changed event carries at most this many characters: a screen reader asks for
// what it needs of a bigger change, and a load stays quick to announce.
constexpr std::size_t kToldPiece = std::size_t(1) << 12;
// The most UTF-16 units kToldPiece characters take, carriers included.
constexpr std::size_t kToldUnits = 4 * kToldPiece;

// Qt's offsets are int: a text of more characters reads as its first INT_MAX, and every
// offset past them as INT_MAX, the end of what a screen reader sees.
int toldOffset(std::size_t offset)
{
    return int(std::min<std::size_t>(offset, INT_MAX));
}

// Text as assistive technology gets it: control characters other than tab and the line
// break stand as their pictures (U+2400 onwards), one character for one, because the
// bus ends a string at a NUL and speech skips the rest.
QString forAssistiveTechnology(std::u16string_view text)
{
    QString out = to_qstring(text);
    for (QChar& c : out) {
        char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0x7F)
            c = QChar(u == 0x7F ? char16_t(0x2421) : char16_t(0x2400 + u));
    }
    return out;
}

// The first kToldPiece characters of text, for an event.
QString toldText(std::u16string_view text)
{
    std::size_t units = 0;
    for (std::size_t n = 0; n < kToldPiece && units < text.size(); ++n)
        units += QChar::isHighSurrogate(text[units]) && units + 1 < text.size() ? 2 : 1;
    return forAssistiveTechnology(text.substr(0, units));
}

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
    return memo()->shownText().position(std::size_t(std::max(offset, 0)));
}

int TextMemoAccessible::offsetOf(std::size_t pos) const
{
    return toldOffset(memo()->shownText().shownOffset(pos));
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
        return text(0, kAnswerPiece);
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
    start = std::max(start, 0);
    end = int(std::min<qint64>(end, qint64(start) + kAnswerPiece));
    if (end <= start)
        return QString();
    return forAssistiveTechnology(memo()->shownText().textOfCharacters(std::size_t(start), std::size_t(end)));
}

int TextMemoAccessible::characterCount() const
{
    return toldOffset(memo()->shownText().size());
}

void TextMemoAccessible::unitAt(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
{
    // Found in the memo's own text, where a carrier is one cluster of a word like any
    // other character, then counted in shown characters.
    TextMemo* m = memo();
    const porlak::memo::TextTree& buffer = m->text();
    std::size_t length = buffer.size();
    std::size_t pos = positionOf(offset);
    std::size_t line = buffer.lineOf(pos);
    std::size_t line_start = buffer.lineStart(line), line_end = buffer.lineEnd(line);
    // A line's break is a unit of its own after the line's last word or sentence.
    auto break_or = [&](std::size_t from, std::size_t to) {
        return pos == line_end ? std::pair(pos, std::min(pos + 1, length)) : std::pair(from, to);
    };
    std::size_t from = pos, to = pos;
    switch (boundary) {
    case QAccessible::CharBoundary:
        to = m->nextCluster(pos);
        break;
    case QAccessible::LineBoundary: {
        // A screen row, as the caret's Up and Down go; the last row of a line has its break.
        std::tie(from, to) = m->rowAround(pos);
        if (to >= line_end)
            to = std::min(line_end + 1, length);
        break;
    }
    case QAccessible::ParagraphBoundary:
        from = line_start;
        to = std::min(line_end + 1, length);
        break;
    case QAccessible::NoBoundary:
        from = 0;
        to = length;
        break;
    case QAccessible::WordBoundary: {
        // The memo's own words, as Ctrl+Right and Ctrl+Left go over them.
        std::size_t word_from, word_to;
        m->wordAt(pos, &word_from, &word_to);
        std::tie(from, to) = break_or(word_from, word_to);
        break;
    }
    case QAccessible::SentenceBoundary: {
        std::size_t window_from = std::max(line_start, pos - std::min(pos, kReach));
        std::size_t window_to = std::min(line_end, pos + kReach);
        QString window = to_qstring(buffer.slice(window_from, window_to - window_from));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, window);
        auto at = qsizetype(pos - window_from);
        finder.setPosition(at);
        qsizetype begin = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
        finder.setPosition(at);
        qsizetype next = finder.toNextBoundary();
        from = window_from + std::size_t(std::max<qsizetype>(begin, 0));
        to = next < 0 ? window_to : window_from + std::size_t(next);
        std::tie(from, to) = break_or(from, to);
        break;
    }
    }
    *start = offsetOf(from);
    *end = offsetOf(to);
    // A unit longer than an answer holds is read in pieces: the one holding the offset.
    if (*end - *start > kAnswerPiece) {
        int at = std::clamp(offset, *start, *end - 1);
        *start += (at - *start) / kAnswerPiece * kAnswerPiece;
        *end = std::min(*end, *start + kAnswerPiece);
    }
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
        memo()->replaceSelectionFromOutside(text);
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
    return {true, shown_.shownOffset(change.pos),
            shown_.textOfUnits(change.pos, change.pos + std::min(change.removed.size(), kToldUnits))};
}

void TextMemo::tellChange(const ShownChange& before, const Edit& change)
{
    if (!before.told)
        return;
    if (!before.removed.empty())
        tellAssistiveTechnology(QAccessibleTextRemoveEvent(this, toldOffset(before.offset), toldText(before.removed)));
    std::u16string inserted = shown_.textOfUnits(change.pos, change.pos + std::min(change.inserted.size(), kToldUnits));
    if (!inserted.empty())
        tellAssistiveTechnology(QAccessibleTextInsertEvent(this, toldOffset(before.offset), toldText(inserted)));
}

void TextMemo::tellTextReplaced(std::size_t old_characters)
{
    // As a text widget does when its whole text is set: the old text goes (as spaces,
    // for it is no longer there), the new one comes, and the caret moves; a text longer
    // than an event carries is told by its start.
    if (old_characters > 0)
        tellAssistiveTechnology(
            QAccessibleTextRemoveEvent(this, 0, QString(qsizetype(std::min(old_characters, kToldPiece)), u' ')));
    if (std::size_t characters = shown_.size(); characters > 0)
        tellAssistiveTechnology(QAccessibleTextInsertEvent(
            this, 0, toldText(shown_.textOfCharacters(0, std::min(characters, kToldPiece)))));
    tellCaret();
}

void TextMemo::tellCaret()
{
    if (!listening())
        return;
    if (hasSelection())
        tellAssistiveTechnology(QAccessibleTextSelectionEvent(this, toldOffset(shown_.shownOffset(selectionStart())),
                                                              toldOffset(shown_.shownOffset(selectionEnd()))));
    tellAssistiveTechnology(QAccessibleTextCursorEvent(this, toldOffset(shown_.shownOffset(model_.caret()))));
}

}  // namespace porlak
