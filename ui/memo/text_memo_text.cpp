// The text as Qt's layout draws it.
#include "text_memo.h"

namespace porlak {

namespace {

QString toQString(const std::u16string& text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

}  // namespace

QString TextMemo::displayText(std::size_t from, std::size_t to) const
{
    QString text = toQString(buffer_.slice(from, to - from));
    // Qt's layout would end a line at these; in the memo they are characters of the line.
    for (QChar& c : text)
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

}  // namespace porlak
