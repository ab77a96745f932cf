// Input methods: text being composed shows at the caret; committed text is typed.
#include "text_memo.h"

#include <QInputMethodEvent>

#include <algorithm>

namespace porlak {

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
            auto from = std::int64_t(model_.caret()) + event->replacementStart();
            auto to = from + event->replacementLength();
            std::size_t line = buffer_.lineOf(model_.caret());
            from = std::max<std::int64_t>(from, std::int64_t(buffer_.lineStart(line)));
            to = std::min<std::int64_t>(to, std::int64_t(buffer_.lineEnd(line)));
            model_.select(std::size_t(from), std::size_t(std::max(from, to)));
        }
        replaceSelection(event->commitString(), EditKind::Typing);
    } else if (composing && hasSelection()) {
        // Composing over a selection replaces it, as typing would.
        eraseSelectionOr(model_.caret(), model_.caret());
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
    const std::size_t at = model_.caret(), anchor = model_.anchor();
    std::size_t line = buffer_.lineOf(at);
    std::size_t from = std::max(buffer_.lineStart(line), at - std::min(at, kSurrounding));
    std::size_t to = std::min(buffer_.lineEnd(line), at + kSurrounding);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
        {
        QRect caret = self->rectOf(at);
        return QRect(caret.isNull() ? QRect(0, 0, 1, line_height_) : QRect(caret.topLeft(), QSize(1, line_height_)))
            .translated(viewport()->pos());
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return qlonglong(at - from);
    case Qt::ImAnchorPosition:
        return qlonglong(anchor) - qlonglong(from);
    case Qt::ImAbsolutePosition:
        return qlonglong(at);
    case Qt::ImSurroundingText:
        return textRange(from, to);
    case Qt::ImTextBeforeCursor:
        return textRange(from, at);
    case Qt::ImTextAfterCursor:
        return textRange(at, to);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace porlak
