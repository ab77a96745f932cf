// Where rows, runs and the caret are, and keeping the scroll bars in step with them.
#include "text_memo.h"

#include "advance_table.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Lines up to this long are shaped whole; longer ones in segments of kSegment units, so a
// line of a million characters costs no more to draw than the few segments in view.
constexpr std::size_t kWholeLine = 1024;
constexpr std::size_t kSegment = 256;
// Beyond this many shaped runs the cache starts over.
constexpr int kLayoutCacheSize = 2048;

int clampToInt(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

using porlak::memo::AdvanceTable;
using porlak::memo::resegmentLine;
using porlak::memo::rewrapLine;
using porlak::memo::segmentLine;
using porlak::memo::wrapLine;

void TextMemo::measureFont()
{
    advances_ = std::make_unique<AdvanceTable>(font(), viewport());
    line_height_ = std::max(1, QFontMetrics(font()).height());
}

std::int32_t TextMemo::guessRows(std::size_t line) const
{
    qreal width = buffer_.lineLength(line) * advances_->typical();
    return std::int32_t(std::clamp<qreal>(std::ceil(width / wrap_width_), 1, 1 << 24));
}

std::vector<std::int32_t> TextMemo::guessedRowCounts() const
{
    std::vector<std::int32_t> counts(buffer_.lineCount());
    for (std::size_t line = 0; line < counts.size(); ++line)
        counts[line] = guessRows(line);
    return counts;
}

void TextMemo::resetGeometry()
{
    // The rows, which grow with the text, are counted before anything changes.
    const qreal old_wrap_width = wrap_width_;
    wrap_width_ = std::max<qreal>(viewport()->width() - 2 * margin_, 1);
    porlak::memo::RowIndex rows;
    try {
        rows.reset(wrap_ ? guessedRowCounts() : std::vector<std::int32_t>());
    } catch (...) {
        wrap_width_ = old_wrap_width;
        throw;
    }
    rows_ = std::move(rows);
    wraps_.clear();
    segments_.clear();
    layouts_.clear();
    top_.line = std::min(top_.line, buffer_.lineCount() - 1);
    top_.row = 0;
    updateScrollBars();
    viewport()->update();
    tellInputMethod();
}

const std::vector<std::uint32_t>& TextMemo::rowStarts(std::size_t line)
{
    static const std::vector<std::uint32_t> kOneRow{0};
    if (!wrap_)
        return kOneRow;
    auto it = wraps_.find(line);
    if (it == wraps_.end()) {
        it = wraps_.emplace(line, wrapLine(composedLine(line), wrap_width_, *advances_)).first;
        rows_.set(line, std::int32_t(it->second.size()));
    }
    return it->second;
}

const porlak::memo::LineSegments* TextMemo::segments(std::size_t line)
{
    if (wrap_ || composedLength(line) <= kWholeLine)
        return nullptr;
    auto it = segments_.find(line);
    if (it == segments_.end()) {
        it = segments_.emplace(line, segmentLine(composedLine(line), kSegment, *advances_)).first;
        max_width_ = std::max(max_width_, it->second.width);
    }
    return &it->second;
}

std::int64_t TextMemo::rowCount(std::size_t line)
{
    return std::int64_t(rowStarts(line).size());
}

bool TextMemo::nextRow(RowPos& pos)
{
    if (pos.row + 1 < rowCount(pos.line)) {
        ++pos.row;
        return true;
    }
    if (pos.line + 1 >= buffer_.lineCount())
        return false;
    ++pos.line;
    pos.row = 0;
    return true;
}

bool TextMemo::prevRow(RowPos& pos)
{
    if (pos.row > 0) {
        --pos.row;
        return true;
    }
    if (pos.line == 0)
        return false;
    --pos.line;
    pos.row = rowCount(pos.line) - 1;
    return true;
}

std::int64_t TextMemo::globalRow(const RowPos& pos) const
{
    return wrap_ ? rows_.rowsBefore(pos.line) + pos.row : std::int64_t(pos.line);
}

TextMemo::RowPos TextMemo::rowPosOfGlobal(std::int64_t row) const
{
    RowPos pos;
    if (wrap_) {
        pos.line = rows_.lineOfRow(row, &pos.row);
    } else {
        pos.line = std::size_t(std::clamp<std::int64_t>(row, 0, std::int64_t(buffer_.lineCount()) - 1));
    }
    return pos;
}

std::uint32_t TextMemo::rowStartColumn(const RowPos& pos)
{
    const auto& starts = rowStarts(pos.line);
    return starts[std::size_t(std::min<std::int64_t>(pos.row, std::int64_t(starts.size()) - 1))];
}

std::uint32_t TextMemo::rowEndColumn(const RowPos& pos)
{
    const auto& starts = rowStarts(pos.line);
    std::size_t next = std::size_t(pos.row + 1);
    return next < starts.size() ? starts[next] : std::uint32_t(composedLength(pos.line));
}

TextMemo::RowPos TextMemo::rowPosOf(std::size_t pos)
{
    std::size_t line = buffer_.lineOf(pos);
    return rowPosOfColumn(line, composedColumn(line, pos));
}

TextMemo::RowPos TextMemo::rowPosOfColumn(std::size_t line, std::uint32_t column)
{
    RowPos at;
    at.line = line;
    const auto& starts = rowStarts(at.line);
    at.row = std::int64_t(std::upper_bound(starts.begin(), starts.end(), column) - starts.begin()) - 1;
    return at;
}

std::vector<TextMemo::Run> TextMemo::runsOf(const RowPos& pos, qreal from_x, qreal to_x)
{
    std::vector<Run> runs;
    if (const auto* parts = segments(pos.line)) {
        // The segments that reach into [from_x, to_x].
        auto first = std::upper_bound(parts->xs.begin(), parts->xs.end(), from_x);
        std::size_t k = first == parts->xs.begin() ? 0 : std::size_t(first - parts->xs.begin()) - 1;
        auto length = std::uint32_t(composedLength(pos.line));
        for (; k < parts->starts.size() && (runs.empty() || parts->xs[k] <= to_x); ++k) {
            std::uint32_t end = k + 1 < parts->starts.size() ? parts->starts[k + 1] : length;
            runs.push_back({pos.line, parts->starts[k], end, parts->xs[k]});
        }
        return runs;
    }
    runs.push_back({pos.line, rowStartColumn(pos), rowEndColumn(pos), 0});
    return runs;
}

std::shared_ptr<QTextLayout> TextMemo::layoutOf(const Run& run)
{
    auto key = qMakePair(quint64(run.line), quint32(run.start));
    auto it = layouts_.constFind(key);
    if (it != layouts_.constEnd() && (*it)->text().size() == qsizetype(run.end - run.start))
        return *it;
    if (layouts_.size() > kLayoutCacheSize)
        layouts_.clear();

    auto layout = std::make_shared<QTextLayout>(composedText(run.line, run.start, run.end), font(), viewport());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(advances_->tabStop());
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(std::numeric_limits<int>::max() / 4);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    if (!wrap_ && !segments(run.line))
        max_width_ = std::max(max_width_, layout->maximumWidth());
    layouts_.insert(key, layout);
    return layout;
}

TextMemo::RowPos TextMemo::caretRow()
{
    std::uint32_t column = caretColumn();
    RowPos at = rowPosOfColumn(composing() ? preedit_line_ : buffer_.lineOf(caret_), column);
    if (caret_after_row_ && !composing() && at.row > 0 && column == rowStartColumn(at))
        --at.row;
    return at;
}

qreal TextMemo::xIn(const RowPos& at, std::size_t pos)
{
    return xAtColumn(at, composedColumn(at.line, pos));
}

qreal TextMemo::xAtColumn(const RowPos& at, std::uint32_t column)
{
    Run run{at.line, rowStartColumn(at), rowEndColumn(at), 0};
    if (const auto* parts = segments(at.line)) {
        std::size_t k = std::size_t(std::upper_bound(parts->starts.begin(), parts->starts.end(), column) -
                                    parts->starts.begin()) - 1;
        run.start = parts->starts[k];
        run.end = k + 1 < parts->starts.size() ? parts->starts[k + 1] : run.end;
        run.x = parts->xs[k];
    }
    return run.x + layoutOf(run)->lineAt(0).cursorToX(int(column - run.start));
}

qreal TextMemo::xOf(std::size_t pos)
{
    if (pos == caret_)
        return xAtColumn(caretRow(), caretColumn());
    return xIn(rowPosOf(pos), pos);
}

std::size_t TextMemo::positionIn(const RowPos& pos, qreal x, bool* after_row)
{
    std::vector<Run> runs = runsOf(pos, x, x);
    const Run* hit = &runs.front();
    for (const Run& run : runs)
        if (run.x <= x)
            hit = &run;
    std::shared_ptr<QTextLayout> layout = layoutOf(*hit);
    QTextLine line = layout->lineAt(0);
    std::uint32_t column = hit->start + std::uint32_t(std::max(line.isValid() ? line.xToCursor(x - hit->x) : 0, 0));
    // Past the end of a wrapped row is its end, which is the offset the next row starts at.
    std::uint32_t row_end = rowEndColumn(pos);
    bool past_end = row_end < composedLength(pos.line) && column >= row_end;
    if (past_end)
        column = row_end;
    if (after_row)
        *after_row = past_end;
    return positionOfColumn(pos.line, column);
}

std::size_t TextMemo::positionAt(QPoint point, bool* after_row)
{
    RowPos pos = top_;
    for (int y = margin_ + line_height_; y <= point.y() && nextRow(pos); y += line_height_) {
    }
    // Above the text, as when selecting by dragging upwards out of view.
    for (int y = margin_; y > point.y() && prevRow(pos); y -= line_height_) {
    }
    return positionIn(pos, point.x() - margin_ + h_offset_, after_row);
}

int TextMemo::visibleRows() const
{
    return std::max(1, (viewport()->height() - margin_) / std::max(1, line_height_));
}

qreal TextMemo::lineWidth(std::size_t line)
{
    if (const auto* parts = segments(line))
        return parts->width;
    return layoutOf({line, 0, std::uint32_t(composedLength(line)), 0})->maximumWidth();
}

void TextMemo::updateScrollBars()
{
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    const QSignalBlocker block_vertical(vertical);
    const QSignalBlocker block_horizontal(horizontal);

    int rows = visibleRows();
    std::int64_t total = wrap_ ? rows_.total() : std::int64_t(buffer_.lineCount());
    vertical->setRange(0, clampToInt(total - rows));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);
    vertical->setValue(clampToInt(globalRow(top_)));

    int page = viewport()->width();
    int content = wrap_ ? 0 : int(std::ceil(max_width_)) + 2 * margin_ + 1;
    horizontal->setRange(0, std::max(0, content - page));
    horizontal->setPageStep(page);
    horizontal->setSingleStep(std::max(1, line_height_));
    h_offset_ = std::min(h_offset_, horizontal->maximum());
    horizontal->setValue(h_offset_);
}

void TextMemo::scrollContentsBy(int, int)
{
    top_ = rowPosOfGlobal(verticalScrollBar()->value());
    h_offset_ = wrap_ ? 0 : horizontalScrollBar()->value();
    viewport()->update();
    tellInputMethod();
}

void TextMemo::ensureCaretVisible()
{
    RowPos caret = caretRow();
    int rows = visibleRows();
    std::int64_t caret_row = globalRow(caret);
    std::int64_t top_row = globalRow(top_);
    if (caret_row < top_row) {
        top_ = caret;
    } else if (caret_row - top_row >= rows) {
        top_ = caret;
        for (int i = 1; i < rows && prevRow(top_); ++i) {
        }
    }
    if (!wrap_) {
        qreal x = xOf(caret_);
        max_width_ = std::max(max_width_, x);
        int page = viewport()->width() - 2 * margin_ - 1;
        if (x < h_offset_)
            h_offset_ = std::max(0, int(x) - page / 3);
        else if (x > h_offset_ + page)
            h_offset_ = int(std::ceil(x)) - page + page / 3;
    }
    updateScrollBars();
    viewport()->update();
    tellInputMethod();
}

void TextMemo::afterTextChange(const Edit& change, std::size_t line, std::size_t removed_lines,
                               std::size_t added_lines)
{
    // Other lines keep their shaped runs unless lines moved.
    if (removed_lines == added_lines) {
        for (auto it = layouts_.begin(); it != layouts_.end();) {
            if (it.key().first >= line && it.key().first <= line + removed_lines)
                it = layouts_.erase(it);
            else
                ++it;
        }
    } else {
        layouts_.clear();
    }
    // Cached rows and segments of later lines move with their lines.
    auto shift = [&](auto& cache) {
        using Cache = std::decay_t<decltype(cache)>;
        Cache moved;
        for (auto& [key, value] : cache) {
            if (key < line)
                moved.emplace(key, std::move(value));
            else if (key > line + removed_lines)
                moved.emplace(key - removed_lines + added_lines, std::move(value));
        }
        cache.swap(moved);
    };
    if (removed_lines == 0 && added_lines == 0) {
        relayoutLine(line, change.pos - buffer_.lineStart(line), change.removed.size(), change.inserted.size());
    } else if (removed_lines == added_lines) {
        for (std::size_t i = line; i <= line + removed_lines; ++i) {
            wraps_.erase(i);
            segments_.erase(i);
        }
    } else {
        shift(wraps_);
        shift(segments_);
    }
    if (wrap_) {
        if (removed_lines > 0)
            rows_.eraseLines(line + 1, removed_lines);
        if (added_lines > 0)
            rows_.insertLines(line + 1, added_lines, 1);
        for (std::size_t i = line; i <= line + added_lines; ++i)
            if (!wraps_.count(i))
                rows_.set(i, guessRows(i));
    }
    if (top_.line >= buffer_.lineCount())
        top_ = {buffer_.lineCount() - 1, 0};
    top_.row = std::min<std::int64_t>(top_.row, rowCount(top_.line) - 1);
}

void TextMemo::relayoutLine(std::size_t line, std::size_t column, std::size_t removed, std::size_t inserted)
{
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (it.key().first == line)
            it = layouts_.erase(it);
        else
            ++it;
    }
    // Its rows and segments change only around the edit.
    auto wrapped = wraps_.find(line);
    auto segmented = segments_.find(line);
    if (wrapped != wraps_.end() || segmented != segments_.end()) {
        std::u16string text = composedLine(line);
        if (wrapped != wraps_.end()) {
            wrapped->second = rewrapLine(text, wrapped->second, column, removed, inserted, wrap_width_, *advances_);
            rows_.set(line, std::int32_t(wrapped->second.size()));
        }
        if (segmented != segments_.end()) {
            if (text.size() > kWholeLine &&
                resegmentLine(segmented->second, text, column, removed, inserted, kSegment, *advances_))
                max_width_ = std::max(max_width_, segmented->second.width);
            else
                segments_.erase(segmented);
        }
    }
    if (top_.line == line)
        top_.row = std::min<std::int64_t>(top_.row, rowCount(line) - 1);
}
