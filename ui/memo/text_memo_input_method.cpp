// Input methods: text being composed shows at the caret; committed text is typed.
#include "text_memo.h"

#include <QInputMethodEvent>

#include <algorithm>

namespace {

// Input methods see this much of the caret's line on each side.
constexpr std::size_t kSurrounding = 512;

}  // namespace

void TextMemo::inputMethodEvent(QInputMethodEvent* event)
{
    bool composing = !event->preeditString().isEmpty();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0 && !hasSelection()) {
            // The input method replaces text around the caret (a reconversion).
            auto from = std::int64_t(caret_) + event->replacementStart();
            auto to = from + event->replacementLength();
            std::size_t line = buffer_.lineOf(caret_);
            from = std::max<std::int64_t>(from, std::int64_t(buffer_.lineStart(line)));
            to = std::min<std::int64_t>(to, std::int64_t(buffer_.lineEnd(line)));
            anchor_ = std::size_t(from);
            caret_ = std::size_t(std::max(from, to));
        }
        replaceSelection(event->commitString(), EditKind::Typing);
    } else if (composing && hasSelection()) {
        // Composing over a selection replaces it, as typing would.
        eraseSelectionOr(caret_, caret_);
    }

    preedit_ = event->preeditString();
    preedit_cursor_ = int(preedit_.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes())
        if (attribute.type == QInputMethodEvent::Cursor)
            preedit_cursor_ = std::clamp(attribute.start, 0, int(preedit_.size()));
    event->accept();
    viewport()->update();
}

QVariant TextMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto* self = const_cast<TextMemo*>(this);
    std::size_t line = buffer_.lineOf(caret_);
    std::size_t from = std::max(buffer_.lineStart(line), caret_ - std::min(caret_, kSurrounding));
    std::size_t to = std::min(buffer_.lineEnd(line), caret_ + kSurrounding);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        {
        QRect caret = self->rectOf(caret_);
        return QRect(caret.isNull() ? QRect(0, 0, 1, line_height_) : QRect(caret.topLeft(), QSize(1, line_height_)))
            .translated(viewport()->pos());
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return qlonglong(caret_ - from);
    case Qt::ImAnchorPosition:
        return qlonglong(anchor_) - qlonglong(from);
    case Qt::ImAbsolutePosition:
        return qlonglong(caret_);
    case Qt::ImSurroundingText:
        return textRange(from, to);
    case Qt::ImTextBeforeCursor:
        return textRange(from, caret_);
    case Qt::ImTextAfterCursor:
        return textRange(caret_, to);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
