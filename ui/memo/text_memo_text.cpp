// The text as Qt's layout draws it.
#include "text_memo.h"

namespace porlak {

void TextMemo::showAsOneLine(QString& text)
{
    // Qt's layout would end a line at these; in the memo they are characters of the line.
    for (QChar& c : text)
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
}

}  // namespace porlak
