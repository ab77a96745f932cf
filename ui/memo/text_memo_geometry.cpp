// Where rows, runs and the caret are, and keeping the scroll bars in step with them.
#include "text_memo.h"

#include "advance_table.h"
#include "qstring_utf16.h"
#include "row_layout.h"
#include "wrap_rules.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace porlak {

namespace {

// A scroll bar counts in ints, and adds its page to its range: beyond this, each of its
// steps is more than a pixel, or more than a row.
constexpr std::int64_t kMostBarSteps = std::numeric_limits<int>::max() / 4;
constexpr qreal kLongestBar = qreal(kMostBarSteps);

// The caret stop of a shaped line nearest pixel x: after a cluster for a point on its right
// half, before it on its left half. For a point in the second character of a cluster such
// as ｶﾞ, Qt 6.4's xToCursor answers a stop further on, up to the line's end, so its answer
// stands only when no stop beside it is nearer; otherwise the stops, which run left to
// right, are searched by their x.
int stopNearest(const QTextLayout& layout, const QTextLine& line, qreal x)
{
    auto distance = [&](int stop) { return std::abs(line.cursorToX(stop) - x); };
    int stop = std::max(line.xToCursor(x), 0);
    qreal off = distance(stop);
    int before = layout.previousCursorPosition(stop), after = layout.nextCursorPosition(stop);
    if ((before == stop || distance(before) >= off) && (after == stop || distance(after) >= off))
        return stop;
    // The last column at or left of x.
    int low = 0, high = line.textLength();
    while (low < high) {
        int middle = low + (high - low + 1) / 2;
        if (line.cursorToX(middle) <= x)
            low = middle;
        else
            high = middle - 1;
    }
    if (!layout.isValidCursorPosition(low))
        low = layout.previousCursorPosition(low);
    int next = layout.nextCursorPosition(low);
    return next != low && distance(next) < distance(low) ? next : low;
}

}  // namespace

using porlak::memo::AdvanceTable;
using porlak::memo::LineCache;

void TextMemo::measureFont()
{
    advances_ = std::make_unique<AdvanceTable>(font(), viewport());
    line_height_ = std::max(1, QFontMetrics(font()).height());
}

void TextMemo::measureLongestLine()
{
    // Other lines widen the bar as they come into view. A long line is measured in the
    // segments it is drawn in, which the first paint then finds ready.
    width_measured_ = true;
    max_width_ = 0;
    std::size_t longest = buffer_.longestLine();
    if (segments(longest))
        return;
    std::size_t start = buffer_.lineStart(longest);
    buffer_.read(start, start + buffer_.lineLength(longest),
                 [&](std::u16string_view piece) { max_width_ = advances_->advanceOver(piece, max_width_); });
}

TextMemo::LineText TextMemo::lineText(std::size_t line) const
{
    // The line as composed, with the text being composed in it.
    LineText text{&buffer_, buffer_.lineStart(line), composedLength(line)};
    if (composing() && line == preedit_line_) {
        text.inserted = utf16_view(preedit_);
        text.inserted_at = preedit_column_;
    }
    return text;
}

porlak::memo::WrapMeasure TextMemo::wrapMeasure() const
{
    return {wrap_width_, advances_.get(), wrap_width_ / advances_->typical()};
}

qreal TextMemo::wrapWidth() const
{
    return std::max<qreal>(viewport()->width() - 2 * margin_, 1);
}

void TextMemo::trackRows(porlak::memo::TextTree& text, qreal width) const
{
    // Lines not wrapped yet hold a guess, replaced when the line is first laid out, which
    // is what keeps loading a large file cheap.
    double units_per_row = width / advances_->typical();
    if (!wrap_)
        text.untrackRows();
    else if (text.unitsPerRow() != units_per_row)
        text.trackRows(units_per_row);
}

void TextMemo::resetGeometry()
{
    // The rows, which grow with the text, are counted before anything changes: in a copy
    // that shares the text and takes its place once done.
    const qreal width = wrapWidth();
    porlak::memo::TextTree rows = buffer_;
    trackRows(rows, width);
    buffer_ = std::move(rows);
    wrap_width_ = width;
    lines_.clear();
    top_.line = std::min(top_.line, buffer_.lineCount() - 1);
    top_.start = 0;
    if (!wrap_ && !width_measured_)
        measureLongestLine();
    updateScrollBars();
    viewport()->update();
    tellInputMethod();
}

TextMemo::WrappedLine& TextMemo::wrapped(std::size_t line, const LineText& text)
{
    return lines_.rows(line, text, wrapMeasure(), top_.line);
}

template <class Find>
TextMemo::WrappedLine::Row TextMemo::wrappedRowBy(std::size_t line, Find find)
{
    LineText text = lineText(line);
    WrappedLine& rows = wrapped(line, text);
    WrappedLine::Row row = find(rows, text);
    // Wrapping a block for the row may have changed the line's count.
    buffer_.setRows(line, rows.rowCount());
    return row;
}

TextMemo::WrappedLine::Row TextMemo::wrappedRow(std::size_t line, std::size_t column)
{
    return wrappedRowBy(
        line, [&](WrappedLine& rows, const LineText& text) { return rows.rowAt(column, text, wrapMeasure()); });
}

TextMemo::WrappedLine::Row TextMemo::wrappedRowByIndex(std::size_t line, std::int64_t index)
{
    return wrappedRowBy(
        line, [&](WrappedLine& rows, const LineText& text) { return rows.rowByIndex(index, text, wrapMeasure()); });
}

const porlak::memo::LineSegments* TextMemo::segments(std::size_t line)
{
    if (wrap_ || composedLength(line) <= LineCache::kWholeLine)
        return nullptr;
    bool made = false;
    const LineSegments& parts = lines_.segments(line, lineText(line), *advances_, top_.line, &made);
    if (made)
        max_width_ = std::max(max_width_, parts.width);
    return &parts;
}

std::int64_t TextMemo::rowCount(std::size_t line)
{
    if (!wrap_)
        return 1;
    LineText text = lineText(line);
    WrappedLine& rows = wrapped(line, text);
    std::int64_t count = rows.exactRowCount(text, wrapMeasure());
    buffer_.setRows(line, count);
    return count;
}

bool TextMemo::nextRow(RowPos& pos)
{
    std::size_t end = rowEndColumn(pos);
    if (end < composedLength(pos.line)) {
        pos.start = end;
        return true;
    }
    if (pos.line + 1 >= buffer_.lineCount())
        return false;
    pos = {pos.line + 1, 0};
    return true;
}

bool TextMemo::prevRow(RowPos& pos)
{
    if (pos.start > 0) {
        pos.start = wrappedRow(pos.line, pos.start - 1).start;
        return true;
    }
    if (pos.line == 0)
        return false;
    --pos.line;
    pos.start = wrap_ ? wrappedRow(pos.line, composedLength(pos.line)).start : 0;
    return true;
}

std::int64_t TextMemo::globalRow(const RowPos& pos)
{
    if (!wrap_)
        return std::int64_t(pos.line);
    std::int64_t in_line = wrappedRow(pos.line, pos.start).index;
    return buffer_.rowsBefore(pos.line) + in_line;
}

TextMemo::RowPos TextMemo::rowPosOfGlobal(std::int64_t row)
{
    if (!wrap_)
        return {std::size_t(std::clamp<std::int64_t>(row, 0, std::int64_t(buffer_.lineCount()) - 1)), 0};
    std::int64_t in_line = 0;
    std::size_t line = buffer_.lineOfRow(row, &in_line);
    return {line, wrappedRowByIndex(line, in_line).start};
}

std::size_t TextMemo::rowEndColumn(const RowPos& pos)
{
    return wrap_ ? wrappedRow(pos.line, pos.start).end : composedLength(pos.line);
}

std::pair<std::size_t, std::size_t> TextMemo::rowAround(std::size_t pos)
{
    const RowPos row = rowPosOf(pos);
    return {positionOfColumn(row.line, std::uint32_t(row.start)),
            positionOfColumn(row.line, std::uint32_t(rowEndColumn(row)))};
}

TextMemo::RowPos TextMemo::rowPosOf(std::size_t pos)
{
    std::size_t line = buffer_.lineOf(pos);
    return rowPosOfColumn(line, composedColumn(line, pos));
}

TextMemo::RowPos TextMemo::rowPosOfColumn(std::size_t line, std::uint32_t column)
{
    return {line, wrap_ ? wrappedRow(line, column).start : 0};
}

void TextMemo::snapTop()
{
    top_.line = std::min(top_.line, buffer_.lineCount() - 1);
    top_.start = wrap_ ? wrappedRow(top_.line, std::min(top_.start, composedLength(top_.line))).start : 0;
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
    runs.push_back({pos.line, std::uint32_t(pos.start), std::uint32_t(rowEndColumn(pos)), 0});
    return runs;
}

std::shared_ptr<QTextLayout> TextMemo::layoutOf(const Run& run)
{
    if (auto kept = lines_.layout(run.line, run.start, qsizetype(run.end - run.start)))
        return kept;
    std::shared_ptr<QTextLayout> layout = porlak::memo::shapeRun(composedText(run.line, run.start, run.end), font(),
                                                                 viewport(), advances_->tabStop(), true);
    if (!wrap_ && !segments(run.line))
        max_width_ = std::max(max_width_, layout->maximumWidth());
    lines_.keepLayout(run.line, run.start, layout);
    return layout;
}

TextMemo::RowPos TextMemo::caretRow()
{
    if (composing())
        return rowPosOfColumn(preedit_line_, caretColumn());
    return caretRowAt(model_.caret(), model_.caretAfterRow());
}

TextMemo::RowPos TextMemo::caretRowAt(std::size_t pos, bool after_row)
{
    RowPos at = rowPosOf(pos);
    if (after_row && at.start > 0 && pos - buffer_.lineStart(at.line) == at.start)
        prevRow(at);
    return at;
}

qreal TextMemo::xIn(const RowPos& at, std::size_t pos)
{
    return xAtColumn(at, composedColumn(at.line, pos));
}

qreal TextMemo::xAtColumn(const RowPos& at, std::uint32_t column)
{
    Run run{at.line, std::uint32_t(at.start), std::uint32_t(rowEndColumn(at)), 0};
    if (const auto* parts = segments(at.line)) {
        std::size_t k =
            std::size_t(std::upper_bound(parts->starts.begin(), parts->starts.end(), column) - parts->starts.begin()) -
            1;
        run.start = parts->starts[k];
        run.end = k + 1 < parts->starts.size() ? parts->starts[k + 1] : run.end;
        run.x = parts->xs[k];
    }
    return run.x + layoutOf(run)->lineAt(0).cursorToX(int(column - run.start));
}

qreal TextMemo::xOf(std::size_t pos)
{
    if (pos == model_.caret())
        return xAtColumn(caretRow(), caretColumn());
    return xIn(rowPosOf(pos), pos);
}

double TextMemo::xOf(std::size_t pos, bool after_row)
{
    return xIn(caretRowAt(pos, after_row), pos);
}

std::size_t TextMemo::rowsAway(std::size_t pos, bool after_row, int rows, double x, int* moved, bool* lands_after_row)
{
    RowPos row = caretRowAt(pos, after_row);
    bool down = rows > 0;
    int steps = std::abs(rows);
    *moved = 0;
    *lands_after_row = false;
    while (*moved < steps && (down ? nextRow(row) : prevRow(row)))
        ++*moved;
    if (*moved == 0)
        return pos;
    if (steps > 1) {
        // A page key moves the view by as much as the caret.
        for (int i = 0; i < *moved && (down ? nextRow(top_) : prevRow(top_)); ++i) {}
    }
    return positionIn(row, x, lands_after_row);
}

std::size_t TextMemo::rowStart(std::size_t pos, bool after_row)
{
    RowPos row = caretRowAt(pos, after_row);
    return buffer_.lineStart(row.line) + row.start;
}

std::size_t TextMemo::rowEnd(std::size_t pos, bool after_row, bool* lands_after_row)
{
    RowPos row = caretRowAt(pos, after_row);
    std::size_t end = rowEndColumn(row);
    std::size_t to = buffer_.lineStart(row.line) + end;
    *lands_after_row = false;
    // A wrapped row ends where the next begins: stop before a space that hangs at its
    // end, or else stay at the end of this row rather than the start of the next.
    if (end < buffer_.lineLength(row.line)) {
        if (end > row.start && porlak::memo::hangsAtRowEnd(buffer_.at(to - 1)))
            --to;
        else
            *lands_after_row = true;
    }
    return to;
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
    std::uint32_t column = hit->start + std::uint32_t(line.isValid() ? stopNearest(*layout, line, x - hit->x) : 0);
    // Past the end of a wrapped row is its end, which is the offset the next row starts at.
    auto row_end = std::uint32_t(rowEndColumn(pos));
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
    for (int y = margin_ + line_height_; y <= point.y() && nextRow(pos); y += line_height_) {}
    // Above the text, as when selecting by dragging upwards out of view.
    for (int y = margin_; y > point.y() && prevRow(pos); y -= line_height_) {}
    return positionIn(pos, point.x() - margin_ + h_offset_, after_row);
}

int TextMemo::visibleRows() const
{
    return std::max(1, (viewport()->height() - margin_) / std::max(1, line_height_));
}

void TextMemo::updateScrollBars()
{
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    const QSignalBlocker block_vertical(vertical);
    const QSignalBlocker block_horizontal(horizontal);

    int rows = visibleRows();
    v_range_ = std::max<std::int64_t>(0, buffer_.totalRows() - rows);
    v_scale_ = std::max<std::int64_t>(1, (v_range_ + kMostBarSteps - 1) / kMostBarSteps);
    vertical->setRange(0, int(v_range_ / v_scale_));
    vertical->setPageStep(std::max<int>(1, int(rows / v_scale_)));
    vertical->setSingleStep(1);
    v_value_ = int(std::clamp<std::int64_t>(globalRow(top_) / v_scale_, 0, vertical->maximum()));
    vertical->setValue(v_value_);

    qreal page = viewport()->width();
    qreal content = wrap_ ? 0 : std::ceil(max_width_) + 2 * margin_ + 1;
    qreal range = std::max<qreal>(0, content - page);
    h_offset_ = std::clamp<qreal>(h_offset_, 0, range);
    h_scale_ = range > kLongestBar ? range / kLongestBar : 1;
    horizontal->setRange(0, int(range / h_scale_));
    horizontal->setPageStep(std::max(1, int(page / h_scale_)));
    horizontal->setSingleStep(std::max(1, int(line_height_ / h_scale_)));
    h_value_ = int(std::lround(h_offset_ / h_scale_));
    horizontal->setValue(h_value_);
}

void TextMemo::scrollContentsBy(int, int)
{
    if (verticalScrollBar()->value() != v_value_) {
        v_value_ = verticalScrollBar()->value();
        // The end of the bar is the end of the text, however many rows a step is.
        top_ =
            rowPosOfGlobal(v_value_ == verticalScrollBar()->maximum() ? v_range_ : std::int64_t(v_value_) * v_scale_);
    }
    if (horizontalScrollBar()->value() != h_value_) {
        h_value_ = horizontalScrollBar()->value();
        h_offset_ = wrap_ ? 0 : h_value_ * h_scale_;
    }
    viewport()->update();
    tellInputMethod();
}

bool TextMemo::showsRow(const RowPos& row)
{
    // Each line takes a row at least, so a row that many lines down is out of view.
    const int rows = visibleRows();
    if (row.line - top_.line >= std::size_t(rows))
        return false;
    // The rows in view are walked rather than counted: lines not laid out yet, such as
    // lines just pasted, hold guesses of their rows.
    RowPos at = top_;
    for (int i = 0; i < rows; ++i) {
        if (at.line == row.line && at.start == row.start)
            return true;
        if (!nextRow(at))
            return false;
    }
    return false;
}

void TextMemo::ensureCaretVisible()
{
    RowPos caret = caretRow();
    int rows = visibleRows();
    if (caret.line < top_.line || (caret.line == top_.line && caret.start < top_.start)) {
        top_ = caret;
    } else if (!showsRow(caret)) {
        top_ = caret;
        for (int i = 1; i < rows && prevRow(top_); ++i) {}
    }
    if (!wrap_) {
        qreal x = xOf(model_.caret());
        max_width_ = std::max(max_width_, x);
        qreal page = viewport()->width() - 2 * margin_ - 1;
        if (x < h_offset_)
            h_offset_ = std::max<qreal>(0, std::floor(x - page / 3));
        else if (x > h_offset_ + page)
            h_offset_ = std::ceil(x - page + page / 3);
    }
    updateScrollBars();
    viewport()->update();
    tellInputMethod();
}

TextMemo::LineEdit TextMemo::lineEditOf(const Edit& change, std::size_t line) const
{
    LineEdit at;
    at.line = line;
    at.removed_lines = change.removed.lineCount() - 1;
    at.added_lines = change.inserted.lineCount() - 1;
    at.a = change.pos - buffer_.lineStart(line);
    at.e = at.removed_lines == 0 ? at.a + change.removed.size() : change.removed.lineLength(at.removed_lines);
    at.b = at.added_lines == 0 ? at.a + change.inserted.size() : change.inserted.lineLength(at.added_lines);
    return at;
}

void TextMemo::afterTextChange(const Edit& change, std::size_t line)
{
    LineEdit at = lineEditOf(change, line);
    for (const LineCache::Relaid& relaid : lines_.edited(at, lineLook()))
        takeRelaid(relaid);
    followTop(at);
}

LineCache::Look TextMemo::lineLook() const
{
    return {[this](std::size_t line) { return lineText(line); }, wrap_, wrapMeasure()};
}

void TextMemo::takeRelaid(const LineCache::Relaid& relaid)
{
    if (wrap_)
        buffer_.setRows(relaid.line, relaid.rows ? *relaid.rows : buffer_.guessRows(composedLength(relaid.line)));
    max_width_ = std::max(max_width_, relaid.width);
}

void TextMemo::followTop(const LineEdit& at)
{
    // The top row stays on its text; an edit that reaches its start shows from the top
    // what it put there, so new lines there are not hidden above the view.
    if (top_.line > at.line + at.removed_lines)
        top_.line = top_.line - at.removed_lines + at.added_lines;
    else if (top_.line == at.line + at.removed_lines && top_.start > at.e)
        top_ = {at.line + at.added_lines, top_.start - at.e + at.b};
    else if (top_.line > at.line || top_.start > at.a)
        top_ = {at.line, at.a};
    snapTop();
}

}  // namespace porlak
