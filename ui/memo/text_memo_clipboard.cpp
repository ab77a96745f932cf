// The clipboard, the primary selection and dragged text. Other programs get the text as
// it looks (porlak::shown_text), without the codec's invisible selectors; porlak itself,
// in this window or another process, gets the exact text through a type of its own, so
// marks and duplicate codes come back as the bytes they were.
#include "text_memo.h"

#include <QGuiApplication>
#include <QMimeData>

namespace {

// The exact text as UTF-16, little-endian.
const QString kExactTextType = QStringLiteral("application/x-porlak-text");

QString toQString(const std::u16string& text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

}  // namespace

QMimeData* TextMemo::mimeDataOf(std::size_t from, std::size_t to) const
{
    std::u16string exact = buffer_.slice(from, to - from);
    auto* data = new QMimeData;
    data->setText(toQString(porlak::shown_text(exact)));
    QByteArray bytes(qsizetype(exact.size() * 2), Qt::Uninitialized);
    for (std::size_t i = 0; i < exact.size(); ++i) {
        bytes[qsizetype(2 * i)] = char(exact[i] & 0xFF);
        bytes[qsizetype(2 * i + 1)] = char(exact[i] >> 8);
    }
    data->setData(kExactTextType, bytes);
    return data;
}

QString TextMemo::textOf(const QMimeData* data)
{
    if (!data)
        return QString();
    if (data->hasFormat(kExactTextType)) {
        QByteArray bytes = data->data(kExactTextType);
        if (bytes.size() % 2 == 0) {
            QString text(bytes.size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < text.size(); ++i)
                text[i] = QChar(char16_t(std::uint8_t(bytes[2 * i]) | std::uint8_t(bytes[2 * i + 1]) << 8));
            return text;
        }
    }
    return data->hasText() ? data->text() : QString();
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
    eraseSelectionOr(caret_, caret_);
}

void TextMemo::paste(QClipboard::Mode mode)
{
    QString text = textOf(QGuiApplication::clipboard()->mimeData(mode));
    if (!text.isEmpty())
        replaceSelection(text, EditKind::Other);
}
