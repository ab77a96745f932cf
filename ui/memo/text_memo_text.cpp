// Caret stops and words, found in a small window of the line around a position so that
// a line of any length costs the same.
#include "text_memo.h"

#include "word_rule.h"
#include "wrap_rules.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// No cluster or word the caret steps over is longer than this.
constexpr std::size_t kReach = 64;
constexpr std::size_t kWordReach = 256;

QString toQString(const std::u16string& text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

}  // namespace

void TextMemo::showAsOneLine(QString& text)
{
    // Qt's layout would end a line at these; in the memo they are characters of the line.
    for (QChar& c : text)
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
}

std::size_t TextMemo::nextCluster(std::size_t pos) const
{
    if (pos >= buffer_.size())
        return buffer_.size();
    std::size_t line = buffer_.lineOf(pos);
    std::size_t line_start = buffer_.lineStart(line), line_end = buffer_.lineEnd(line);
    if (pos >= line_end)
        return pos + 1;
    std::size_t from = pos - std::min(pos - line_start, kReach);
    std::size_t to = std::min(line_end, pos + kReach);
    QString window = toQString(buffer_.slice(from, to - from));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(qsizetype(pos - from));
    qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + std::size_t(next);
}

std::size_t TextMemo::prevCluster(std::size_t pos) const
{
    if (pos == 0)
        return 0;
    std::size_t line = buffer_.lineOf(pos);
    std::size_t line_start = buffer_.lineStart(line);
    if (pos == line_start)
        return pos - 1;
    std::size_t from = pos - std::min(pos - line_start, kReach);
    std::size_t to = std::min(buffer_.lineEnd(line), pos + kReach);
    QString window = toQString(buffer_.slice(from, to - from));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(qsizetype(pos - from));
    qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + std::size_t(previous);
}

TextMemo::LineWindow TextMemo::lineWindow(std::size_t pos, std::size_t reach) const
{
    std::size_t line = buffer_.lineOf(pos);
    std::size_t line_start = buffer_.lineStart(line), line_end = buffer_.lineEnd(line);
    std::size_t from = pos - std::min(pos - line_start, reach);
    std::size_t to = std::min(line_end, pos + reach);
    // One unit more on each side tells whether an edge would cut a character from what
    // joins it; such an edge moves inwards.
    std::size_t wide_from = from > line_start ? from - 1 : from;
    std::size_t wide_to = to < line_end ? to + 1 : to;
    std::u16string text = buffer_.slice(wide_from, wide_to - wide_from);
    std::size_t first = from - wide_from, last = to - wide_from, at = pos - wide_from;
    while (first < at && !porlak::memo::isClusterStart(text, first))
        ++first;
    while (last > at && !porlak::memo::isClusterStart(text, last))
        --last;
    return {wide_from + first, text.substr(first, last - first)};
}

std::size_t TextMemo::wordEdge(std::size_t pos, bool forward) const
{
    std::size_t line = buffer_.lineOf(pos);
    std::size_t line_start = buffer_.lineStart(line), line_end = buffer_.lineEnd(line);
    if (forward && pos >= line_end)
        return std::min(pos + 1, buffer_.size());
    if (!forward && pos <= line_start)
        return pos == 0 ? 0 : pos - 1;
    LineWindow window = lineWindow(pos, kWordReach);
    std::size_t at = pos - window.from;
    // To the start of the next word, or of this one, passing spaces.
    if (forward) {
        at = porlak::memo::wordEnd(window.text, at);
        if (porlak::memo::isSpaceAt(window.text, at))
            at = porlak::memo::wordEnd(window.text, at);
    } else {
        std::size_t start = porlak::memo::wordStart(window.text, at);
        if (start > 0 && porlak::memo::isSpaceAt(window.text, start))
            start = porlak::memo::wordStart(window.text, start);
        at = start;
    }
    return window.from + at;
}

void TextMemo::wordAt(std::size_t pos, std::size_t* word_from, std::size_t* word_to) const
{
    *word_from = *word_to = pos;
    std::size_t line = buffer_.lineOf(pos);
    std::size_t line_start = buffer_.lineStart(line), line_end = buffer_.lineEnd(line);
    if (line_start == line_end)
        return;
    // The word of the character right of pos, or left of it at the end of the line.
    if (pos == line_end)
        pos = prevCluster(pos);
    LineWindow window = lineWindow(pos, kWordReach);
    std::size_t end = porlak::memo::wordEnd(window.text, pos - window.from);
    *word_from = window.from + porlak::memo::wordStart(window.text, end);
    *word_to = window.from + end;
}
