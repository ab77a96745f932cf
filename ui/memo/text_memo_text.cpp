// Caret stops and words, found in a small window of the line around a position so that
// a line of any length costs the same.
#include "text_memo.h"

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

QString TextMemo::displayText(std::size_t from, std::size_t to) const
{
    QString text = toQString(buffer_.slice(from, to - from));
    // Qt's layout would end a line at these; in the memo they are characters of the line.
    for (QChar& c : text)
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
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

std::size_t TextMemo::wordEdge(std::size_t pos, bool forward) const
{
    std::size_t line = buffer_.lineOf(pos);
    std::size_t line_start = buffer_.lineStart(line), line_end = buffer_.lineEnd(line);
    if (forward && pos >= line_end)
        return std::min(pos + 1, buffer_.size());
    if (!forward && pos <= line_start)
        return pos == 0 ? 0 : pos - 1;
    std::size_t from = pos - std::min(pos - line_start, kWordReach);
    std::size_t to = std::min(line_end, pos + kWordReach);
    QString window = toQString(buffer_.slice(from, to - from));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, window);
    finder.setPosition(qsizetype(pos - from));
    // Step to the next start of a word (forward) or the previous one (backward), passing spaces.
    while (true) {
        qsizetype at = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
        if (at < 0)
            return forward ? to : from;
        if (at == 0 || at == window.size() || (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
            return from + std::size_t(at);
    }
}

void TextMemo::wordAt(std::size_t pos, std::size_t* word_from, std::size_t* word_to) const
{
    std::size_t line = buffer_.lineOf(pos);
    std::size_t line_start = buffer_.lineStart(line), line_end = buffer_.lineEnd(line);
    std::size_t from = pos - std::min(pos - line_start, kWordReach);
    std::size_t to = std::min(line_end, pos + kWordReach);
    *word_from = *word_to = pos;
    if (from == to)
        return;
    QString window = toQString(buffer_.slice(from, to - from));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, window);
    // The word of the character right of pos, or left of it at the end of the line.
    qsizetype at = qsizetype(std::min(pos, to - 1) - from);
    finder.setPosition(at);
    qsizetype begin = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    finder.setPosition(at);
    qsizetype end = finder.toNextBoundary();
    *word_from = from + std::size_t(std::max<qsizetype>(begin, 0));
    *word_to = from + std::size_t(end < 0 ? window.size() : end);
}
