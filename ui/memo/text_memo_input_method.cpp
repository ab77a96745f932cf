// Input methods: the text being composed shows in the caret's line as if it were typed there,
// committed text is typed, and the input method is told where the caret is and what is
// around it, so its candidate list opens under the clause and reconversion finds the text.
#include "text_memo.h"

#include "codec/shown_text.h"
#include "qstring_utf16.h"
#include "wrap_rules.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QTextCharFormat>

#include <algorithm>

namespace porlak {

namespace {

// Input methods see this much of the caret's line on each side.
constexpr std::size_t kSurrounding = 512;

// A piece of the text as the input method sees it: as it looks, without the selectors of
// the codec's carriers (which would also put surrogate pairs into what input methods count
// in characters), and where each of the units it sees is in the memo's text.
struct Surroundings {
    std::size_t from = 0;
    std::u16string slice;             // the memo's text from `from`
    QString text;                     // what the input method sees of it
    std::vector<std::size_t> starts;  // starts[i]: where text[i] is; starts[text.size()]: the end

    Surroundings(std::size_t at, std::u16string piece) : from(at), slice(std::move(piece))
    {
        for (std::size_t k = 0; k < slice.size(); ++k) {
            if (porlak::shown_text(slice, k, k + 1).empty())
                continue;
            starts.push_back(from + k);
            text.append(QChar(slice[k]));
        }
        starts.push_back(from + slice.size());
    }
    // The input method's offset of a position between characters.
    int offsetOf(std::size_t pos) const
    {
        pos = std::clamp(pos, from, from + slice.size());
        return int(std::lower_bound(starts.begin(), starts.end(), pos) - starts.begin());
    }
    // The memo's position of an input method's offset, moved off the inside of a character
    // towards `up` or down.
    std::size_t positionOf(qsizetype offset, bool up) const
    {
        std::size_t pos = starts[std::size_t(std::clamp<qsizetype>(offset, 0, text.size()))] - from;
        while (pos > 0 && pos < slice.size() && !porlak::memo::isClusterStart(slice, pos)) {
            if (up)
                ++pos;
            else
                --pos;
        }
        return from + pos;
    }
};

}  // namespace

std::size_t TextMemo::composedLength(std::size_t line) const
{
    std::size_t length = buffer_.lineLength(line);
    return composing() && line == preedit_line_ ? length + std::size_t(preedit_.size()) : length;
}

QString TextMemo::composedText(std::size_t line, std::uint32_t from, std::uint32_t to) const
{
    QString text = to_qstring(lineText(line).slice(from, to));
    showAsOneLine(text);
    return text;
}

void TextMemo::showAsOneLine(QString& text)
{
    // Qt's layout would end a line at these; in the memo they are characters of the line.
    for (QChar& c : text)
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
}

std::uint32_t TextMemo::composedColumn(std::size_t line, std::size_t pos) const
{
    auto column = std::uint32_t(pos - buffer_.lineStart(line));
    if (composing() && line == preedit_line_ && column >= preedit_column_)
        column += std::uint32_t(preedit_.size());
    return column;
}

std::uint32_t TextMemo::caretColumn() const
{
    if (composing())
        return preedit_column_ + std::uint32_t(preedit_cursor_);
    std::size_t caret = model_.caret();
    return std::uint32_t(caret - buffer_.lineStart(buffer_.lineOf(caret)));
}

std::size_t TextMemo::positionOfColumn(std::size_t line, std::uint32_t column) const
{
    if (composing() && line == preedit_line_ && column > preedit_column_) {
        auto length = std::uint32_t(preedit_.size());
        // Inside the composition is where it will be typed.
        column = column >= preedit_column_ + length ? column - length : preedit_column_;
    }
    return buffer_.lineStart(line) + column;
}

void TextMemo::setComposition(const QString& text)
{
    std::size_t old_length = std::size_t(preedit_.size());
    if (old_length == 0 && text.isEmpty())
        return;
    if (old_length == 0) {
        preedit_line_ = buffer_.lineOf(model_.caret());
        preedit_column_ = std::uint32_t(model_.caret() - buffer_.lineStart(preedit_line_));
    }
    composed_ = text;
    preedit_ = text;
    showAsOneLine(preedit_);
    if (preedit_.isEmpty())
        preedit_formats_.clear();
    // The line's rows and segments change only around the composition.
    takeRelaid(
        lines_.editedInLine(preedit_line_, preedit_column_, old_length, std::size_t(preedit_.size()), lineLook()));
    snapTop();
    viewport()->update();
}

void TextMemo::abandonComposition()
{
    if (!composing())
        return;
    setComposition(QString());
    QGuiApplication::inputMethod()->reset();
}

void TextMemo::commitComposition()
{
    if (!composing())
        return;
    // While the memo has the focus the input method commits it, as on a focus change, and
    // the commit comes back as an event that types it. Elsewhere it would commit into another
    // control, or has let go of the composition already: the memo types its own copy.
    if (QGuiApplication::focusObject() == this)
        QGuiApplication::inputMethod()->commit();
    if (!composing())
        return;
    const QString text = composed_;
    abandonComposition();
    replaceSelection(text, EditKind::Other);
}

QList<QTextLayout::FormatRange> TextMemo::compositionFormats(std::size_t line, const Run& run) const
{
    QList<QTextLayout::FormatRange> ranges;
    if (!composing() || line != preedit_line_)
        return ranges;
    for (const QTextLayout::FormatRange& format : preedit_formats_) {
        auto from = std::max(run.start, preedit_column_ + std::uint32_t(format.start));
        auto to = std::min(run.end, preedit_column_ + std::uint32_t(format.start + format.length));
        if (from < to)
            ranges.append({int(from - run.start), int(to - from), format.format});
    }
    return ranges;
}

void TextMemo::tellInputMethod()
{
    updateMicroFocus(Qt::ImQueryInput);
}

void TextMemo::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
    const QString& preedit = event->preeditString();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        setComposition(QString());
        if (event->replacementLength() > 0 && !hasSelection()) {
            // The input method replaces text around the caret, in its own offsets (a
            // reconversion); whole characters go.
            porlak::memo::MemoModel::LineWindow window = model_.lineWindow(model_.caret(), kSurrounding);
            Surroundings around(window.from, std::move(window.text));
            qsizetype from = around.offsetOf(model_.caret()) + event->replacementStart();
            std::size_t anchor = around.positionOf(from, false);
            model_.select(anchor, std::max(anchor, around.positionOf(from + event->replacementLength(), true)));
        }
        // Each conversion is a step to undo of its own, whatever was typed around it.
        replaceSelection(event->commitString(), EditKind::Other);
    } else if (!preedit.isEmpty() && hasSelection()) {
        // Composing over a selection replaces it, as typing would.
        setComposition(QString());
        eraseSelectionOr(model_.caret(), model_.caret());
    }

    preedit_cursor_ = int(preedit.size());
    preedit_cursor_shown_ = true;
    preedit_formats_.clear();
    bool formatted = false;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preedit_cursor_ = std::clamp(attribute.start, 0, int(preedit.size()));
            preedit_cursor_shown_ = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            formatted = true;
            QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            int from = std::clamp(attribute.start, 0, int(preedit.size()));
            int to = std::clamp(attribute.start + attribute.length, from, int(preedit.size()));
            if (format.isValid() && from < to)
                preedit_formats_.append({from, to - from, format});
        }
    }
    // Without formats of its own the composition is underlined whole, to tell it from the text.
    if (!formatted && !preedit.isEmpty()) {
        QTextCharFormat underlined;
        underlined.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        preedit_formats_.append({0, int(preedit.size()), underlined});
    }
    setComposition(preedit);
    caret_shown_ = true;
    ensureCaretVisible();
    if (composing())
        emit compositionChanged();
}

QVariant TextMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto* self = const_cast<TextMemo*>(this);
    const std::size_t caret_pos = model_.caret(), anchor_pos = model_.anchor();
    auto surroundings = [&] {
        porlak::memo::MemoModel::LineWindow window = model_.lineWindow(caret_pos, kSurrounding);
        return Surroundings(window.from, std::move(window.text));
    };
    auto caretRect = [&](std::size_t pos) {
        QRect at = self->rectOf(pos);
        QRect caret = at.isNull() ? QRect(0, 0, 1, line_height_) : QRect(at.topLeft(), QSize(1, line_height_));
        return caret.translated(viewport()->pos());
    };
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return int(inputMethodHints() | Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
        return caretRect(caret_pos);
    case Qt::ImAnchorRectangle:
        return caretRect(anchor_pos);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return surroundings().offsetOf(caret_pos);
    case Qt::ImAnchorPosition:
        return surroundings().offsetOf(anchor_pos);
    case Qt::ImAbsolutePosition:
        return qlonglong(caret_pos);
    case Qt::ImSurroundingText:
        return surroundings().text;
    case Qt::ImTextBeforeCursor: {
        Surroundings around = surroundings();
        return around.text.left(around.offsetOf(caret_pos));
    }
    case Qt::ImTextAfterCursor: {
        Surroundings around = surroundings();
        return around.text.mid(around.offsetOf(caret_pos));
    }
    case Qt::ImCurrentSelection:
        return to_qstring(shown_.textOfUnits(selectionStart(), selectionEnd()));
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace porlak
