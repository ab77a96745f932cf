// The clipboard, the primary selection and dragged text. Other programs get the text as
// it looks (porlak::shown_text), without the codec's invisible selectors; porlak itself,
// in this window or another process, gets the exact text through a type of its own, so
// marks and duplicate codes come back as the bytes they were.
#include "text_memo.h"

#include "codec/shown_text.h"
#include "qstring_utf16.h"

#include <QGuiApplication>
#include <QMimeData>

namespace porlak {

namespace {

using porlak::memo::TextTree;

// The exact text as UTF-16, little-endian.
const QString kExactTextType = QStringLiteral("application/x-porlak-text");

// A range of the memo's text as offered to others. It shares the memo's pieces and is
// made into a string only when a program asks for it, in the form it asks for, so that
// copying or selecting a huge range costs nothing until then; a memo pastes it as it is.
class MemoText : public QMimeData {
public:
    explicit MemoText(TextTree text) : text_(std::move(text)) {}
    const TextTree& exact() const { return text_; }

    QStringList formats() const override { return {QStringLiteral("text/plain"), kExactTextType}; }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type == QLatin1String("text/plain"))
            return to_qstring(porlak::shown_text(text_.text()));
        if (type != kExactTextType)
            return QVariant();
        std::u16string exact = text_.text();
        QByteArray bytes(qsizetype(exact.size() * 2), Qt::Uninitialized);
        for (std::size_t i = 0; i < exact.size(); ++i) {
            bytes[qsizetype(2 * i)] = char(exact[i] & 0xFF);
            bytes[qsizetype(2 * i + 1)] = char(exact[i] >> 8);
        }
        return bytes;
    }

private:
    TextTree text_;
};

}  // namespace

QMimeData* TextMemo::mimeDataOf(std::size_t from, std::size_t to) const
{
    return new MemoText(buffer_.copy(from, to - from));
}

TextTree TextMemo::textOf(const QMimeData* data)
{
    if (!data)
        return TextTree();
    if (const auto* own = dynamic_cast<const MemoText*>(data))
        return own->exact();
    if (data->hasFormat(kExactTextType)) {
        QByteArray bytes = data->data(kExactTextType);
        if (bytes.size() % 2 == 0) {
            std::u16string text(std::size_t(bytes.size() / 2), u'\0');
            for (std::size_t i = 0; i < text.size(); ++i)
                text[i] =
                    char16_t(std::uint8_t(bytes[qsizetype(2 * i)]) | std::uint8_t(bytes[qsizetype(2 * i + 1)]) << 8);
            auto held = std::make_shared<const std::u16string>(std::move(text));
            return TextTree::fromOutside(held, held->data(), held->size());
        }
    }
    return data->hasText() ? fromOutside(data->text()) : TextTree();
}

bool TextMemo::holdsText(const QMimeData* data)
{
    return data && (data->hasText() || data->hasFormat(kExactTextType));
}

void TextMemo::publishSelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setMimeData(mimeDataOf(selectionStart(), selectionEnd()), QClipboard::Selection);
}

void TextMemo::copy()
{
    if (hasSelection())
        QGuiApplication::clipboard()->setMimeData(mimeDataOf(selectionStart(), selectionEnd()), QClipboard::Clipboard);
}

void TextMemo::cut()
{
    if (!hasSelection())
        return;
    copy();
    eraseSelectionOr(model_.caret(), model_.caret());
}

void TextMemo::paste(QClipboard::Mode mode)
{
    TextTree text = textOf(QGuiApplication::clipboard()->mimeData(mode));
    if (!text.empty())
        replaceSelection(std::move(text), EditKind::Other);
}

}  // namespace porlak
