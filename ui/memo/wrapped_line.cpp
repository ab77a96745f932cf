/*
 * Keeps one line as consecutive blocks, each with its row starts or a guessed row count, and
 * answers which row holds a column or has an index. A lookup finds the block by binary search,
 * wraps it if that was not done yet, then reads the row from its starts. Lookups therefore change
 * the object: a guess replaced by a real count shifts the total and the indexes of later rows.
 * Starts, once made, are kept whatever measure is passed later, so an object serves one text and
 * one measure. An edit goes through splice, which builds a new object from the blocks of the old
 * ones.
 */
#include "wrapped_line.h"

#include "line_wrap.h"
#include "wrap_rules.h"

#include <algorithm>
#include <cmath>

namespace porlak::memo {
namespace {

// A row holds one unit at least, so a block is guessed at no more rows than its units.
std::int64_t guessRows(std::size_t length, const WrapMeasure& measure)
{
    // At least 1, because std::clamp needs its bounds in order and an empty block still takes one
    // row. 100 units at 40 a row give ceil(2.5) = 3 rows.
    const double most = double(std::max<std::size_t>(length, 1));
    return std::int64_t(std::clamp(std::ceil(double(length) / measure.units_per_row), 1.0, most));
}

// Where a block that should end near `near` ends: the first place at or after it where a
// row may begin, so that the early end of a row falls where a row could end anyway.
std::size_t blockEnd(const LineText& line, std::size_t near, std::size_t limit)
{
    constexpr std::size_t kBack = 64, kReach = 512;
    // The window opens up to 64 units early so that both tests can look at the text before a
    // candidate; i - from turns a column into an index in the window.
    std::size_t from = near - std::min(near, kBack);
    std::size_t to = std::min(limit, near + kReach);
    std::u16string window = line.slice(from, to);
    for (std::size_t i = near; i < to; ++i)
        if (mayWrapBefore(window, i - from))
            return i;
    // With no row start in reach, a cut that splits no cluster will do, and failing that `near`
    // itself, so the search reads a bounded stretch of text.
    for (std::size_t i = near; i < to; ++i)
        if (isClusterStart(window, i - from))
            return i;
    return near;
}

}  // namespace

WrappedLine::WrappedLine(const LineText& line, const WrapMeasure& measure)
{
    appendBlocks(0, line.length, true, line, measure);
    recount();
}

void WrappedLine::appendBlocks(std::size_t from, std::size_t to, bool wrap_now, const LineText& line,
                               const WrapMeasure& measure)
{
    if (to - from <= kBlockMax) {
        blocks_.push_back({from, to - from, guessRows(to - from, measure), {}});
        if (wrap_now) {
            std::u16string text = line.slice(from, to);
            blocks_.back().starts = wrapLine(text, measure.width, *measure.advances);
            blocks_.back().rows = std::int64_t(blocks_.back().starts.size());
        }
        return;
    }
    // Many blocks: each wraps when it is reached.
    while (to - from > kBlockMax) {
        // A cut takes at most kBlock + 511 units while more than 2 * kBlock remain, so the last
        // block is never a sliver. If every cut falls right at `near`, 100000 units become 32768,
        // 32768 and 34464.
        std::size_t end = blockEnd(line, from + kBlock, to);
        blocks_.push_back({from, end - from, guessRows(end - from, measure), {}});
        from = end;
    }
    blocks_.push_back({from, to - from, guessRows(to - from, measure), {}});
}

void WrappedLine::recount()
{
    first_rows_.resize(blocks_.size());
    rows_ = 0;
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
        first_rows_[k] = rows_;
        rows_ += blocks_[k].rows;
    }
}

std::size_t WrappedLine::blockOfColumn(std::size_t column) const
{
    // The last block starting at or before the column. The first block starts at 0, so there is
    // one, and the line's end falls in the last block.
    auto it = std::upper_bound(blocks_.begin(), blocks_.end(), column,
                               [](std::size_t c, const Block& block) { return c < block.start; });
    return std::size_t(it - blocks_.begin()) - 1;
}

void WrappedLine::wrap(std::size_t k, const LineText& line, const WrapMeasure& measure)
{
    Block& block = blocks_[k];
    if (!block.starts.empty())
        return;
    std::u16string text = line.slice(block.start, block.start + block.length);
    block.starts = wrapLine(text, measure.width, *measure.advances);
    // Later blocks' first rows move only when the guess was wrong; a right guess saves the pass
    // over all blocks.
    if (block.rows != std::int64_t(block.starts.size())) {
        block.rows = std::int64_t(block.starts.size());
        recount();
    }
}

WrappedLine::Row WrappedLine::rowIn(std::size_t k, std::size_t r) const
{
    const Block& block = blocks_[k];
    Row row;
    row.index = first_rows_[k] + std::int64_t(r);
    row.start = block.start + block.starts[r];
    row.end = block.start + (r + 1 < block.starts.size() ? block.starts[r + 1] : block.length);
    return row;
}

std::int64_t WrappedLine::exactRowCount(const LineText& line, const WrapMeasure& measure)
{
    for (std::size_t k = 0; k < blocks_.size(); ++k)
        wrap(k, line, measure);
    return rows_;
}

WrappedLine::Row WrappedLine::rowAt(std::size_t column, const LineText& line, const WrapMeasure& measure)
{
    std::size_t k = blockOfColumn(column);
    wrap(k, line, measure);
    const auto& starts = blocks_[k].starts;
    auto offset = std::uint32_t(column - blocks_[k].start);
    return rowIn(k, std::size_t(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1);
}

WrappedLine::Row WrappedLine::rowByIndex(std::int64_t index, const LineText& line, const WrapMeasure& measure)
{
    index = std::clamp<std::int64_t>(index, 0, rows_ - 1);
    std::size_t k =
        std::size_t(std::upper_bound(first_rows_.begin(), first_rows_.end(), index) - first_rows_.begin()) - 1;
    wrap(k, line, measure);
    // Wrapping may have left the block fewer rows than guessed: index 399 in a first block guessed
    // at 400 rows but wrapped to 380 gives row 379. The block's own first row stays put, since
    // only later ones depend on its count.
    std::int64_t r = std::min(index - first_rows_[k], blocks_[k].rows - 1);
    return rowIn(k, std::size_t(r));
}

std::optional<WrappedLine> WrappedLine::splice(WrappedLine* head, std::size_t a, WrappedLine* tail, std::size_t e,
                                               std::size_t b, const LineText& now, const WrapMeasure& measure)
{
    if (!head && !tail)
        return std::nullopt;
    WrappedLine out;
    // Blocks that end before a, and start after e, hold none of the edit nor anything next
    // to it, so a cluster the edit joins or parts is never cut between two blocks.
    std::size_t kept_head = 0;
    if (head)
        while (kept_head < head->blocks_.size() && head->blocks_[kept_head].start + head->blocks_[kept_head].length < a)
            ++kept_head;
    std::size_t first_tail = 0;
    if (tail)
        first_tail = std::size_t(std::upper_bound(tail->blocks_.begin(), tail->blocks_.end(), e,
                                                  [](std::size_t c, const Block& block) { return c < block.start; }) -
                                 tail->blocks_.begin());
    std::size_t tail_count = tail ? tail->blocks_.size() - first_tail : 0;
    if (now.length <= kBlockMax) {
        // A line this short wraps as a whole again.
        kept_head = 0;
        first_tail = tail ? tail->blocks_.size() : 0;
        tail_count = 0;
    }

    std::size_t gap_start =
        kept_head > 0 ? head->blocks_[kept_head - 1].start + head->blocks_[kept_head - 1].length : 0;
    // The kept tail block starts after e, so the unsigned subtraction cannot wrap around. With e =
    // 33000 and b = 33010, a block at 65536 moves to 65546.
    std::size_t gap_end = tail_count > 0 ? tail->blocks_[first_tail].start - e + b : now.length;
    // A short gap between blocks takes in a neighbour, so blocks stay long and rows rarely
    // end early.
    if (gap_end - gap_start < kBlock / 2) {
        // The neighbour's text joins the gap and is wrapped with it. Taking it from the head moves
        // gap_start back, which keeps it at or before a, as the offsets given to rewrapLine need.
        if (kept_head > 0) {
            --kept_head;
            gap_start = head->blocks_[kept_head].start;
        } else if (tail_count > 0) {
            gap_end += tail->blocks_[first_tail].length;
            ++first_tail;
            --tail_count;
        }
    }

    // Whether a block being replaced had real rows: if so, a gap that fits one block is wrapped at
    // once, otherwise it stays a guess like the blocks it replaces.
    bool wrapped = false;
    std::size_t replaced = 0, last_replaced = 0;
    auto note = [&](const WrappedLine* source, std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            wrapped |= !source->blocks_[k].starts.empty();
            ++replaced;
            last_replaced = k;
        }
    };
    // For one line edited in place the replaced blocks are a single range, counted once; with two
    // sources they are the head's end and the tail's beginning.
    if (head == tail) {
        note(head, kept_head, first_tail);
    } else {
        if (head)
            note(head, kept_head, head->blocks_.size());
        if (tail)
            note(tail, 0, first_tail);
    }

    for (std::size_t k = 0; k < kept_head; ++k)
        out.blocks_.push_back(std::move(head->blocks_[k]));
    std::size_t gap_length = gap_end - gap_start;
    // Old row starts are of use only when they come from a single wrapped block, and a gap above
    // kBlockMax has to be cut by appendBlocks.
    if (head == tail && replaced == 1 && wrapped && gap_length <= kBlockMax) {
        // One block edited in place: rewrapping it can stop where rows meet the old ones.
        Block& old = head->blocks_[last_replaced];
        std::u16string text = now.slice(gap_start, gap_end);
        Block block{gap_start, gap_length, 0, {}};
        // Positions are relative to the block: at a - gap_start, e - a old units gave way to b - a
        // new ones.
        block.starts = rewrapLine(text, old.starts, a - gap_start, e - a, b - a, measure.width, *measure.advances);
        block.rows = std::int64_t(block.starts.size());
        out.blocks_.push_back(std::move(block));
    } else {
        out.appendBlocks(gap_start, gap_end, wrapped || (!head && !tail), now, measure);
    }
    for (std::size_t k = first_tail; k < first_tail + tail_count; ++k) {
        Block block = std::move(tail->blocks_[k]);
        // Row starts count from the block's start, so moving a block changes this one number and
        // its rows stay valid.
        block.start = block.start - e + b;
        out.blocks_.push_back(std::move(block));
    }
    out.recount();
    return out;
}

}  // namespace porlak::memo
