#include "shown_text_index.h"

#include "codec/chunk_threads.h"
#include "codec/shown_text.h"

#include <algorithm>

namespace porlak::memo {

// Units [from, to) of the text with the context that tells their kinds.
struct ShownTextIndex::Piece {
    std::u16string units;
    std::size_t base;  // where units starts in the text
    std::size_t from, to;

    std::size_t count() const { return shown_characters(units, from - base, to - base); }
    // Where the n-th shown character of the piece starts, or to.
    std::size_t nth(std::size_t n) const { return base + shown_character_start(units, from - base, to - base, n); }
};

ShownTextIndex::ShownTextIndex(Reader reader, std::size_t block, Starts starts)
    : reader_(std::move(reader)), known_starts_(std::move(starts)), block_(std::max<std::size_t>(block, 1))
{
}

ShownTextIndex::Piece ShownTextIndex::read(std::size_t from, std::size_t to) const
{
    to = std::min(to, size_);
    from = std::min(from, to);
    std::size_t lo = from >= 2 ? from - 2 : 0;
    std::size_t hi = std::min(size_, to + 1);
    Piece piece{{}, lo, from, to};
    piece.units.reserve(hi - lo);
    reader_(lo, hi, [&piece](std::u16string_view units) { piece.units.append(units); });
    return piece;
}

void ShownTextIndex::reset(std::size_t size)
{
    size_ = size;
    built_ = false;
    starts_.clear();
    shown_starts_.clear();
}

void ShownTextIndex::build() const
{
    // The single entry is the closing total, not a block. recount puts the blocks in front of it
    // and raises it from 0 to the text's size.
    starts_.assign(1, 0);
    shown_starts_.assign(1, 0);
    built_ = true;
    recount(0, 0, 0, size_);
}

std::size_t ShownTextIndex::blockOf(std::size_t pos) const
{
    // The closing entry is left out of the search, so a pos at the very end belongs to the last
    // block. There must be at least one block, or the subtraction below wraps.
    auto after = std::upper_bound(starts_.begin(), starts_.end() - 1, pos);
    return std::size_t(after - starts_.begin()) - 1;
}

// Counts the blocks of units [from, to), from is where the first one starts, into counts.
// A block the text tells holds only units that start characters has one a unit; the rest
// are read, a stretch of neighbours at a time.
void ShownTextIndex::countRun(std::size_t from, std::size_t to, std::size_t* counts) const
{
    if (!known_starts_) {
        countByReading(from, to, counts);
        return;
    }
    std::size_t blocks = (to - from + block_ - 1) / block_;
    std::vector<char> to_read(blocks, 0);
    std::size_t pos = from;
    known_starts_(from, to, [&](std::size_t length, bool all_start) {
        if (!all_start && length > 0)
            std::fill(to_read.begin() + std::ptrdiff_t((pos - from) / block_),
                      to_read.begin() + std::ptrdiff_t((pos + length - 1 - from) / block_ + 1), 1);
        pos += length;
    });
    for (std::size_t k = 0; k < blocks;) {
        std::size_t start = from + k * block_;
        if (!to_read[k]) {
            counts[k++] = std::min(to, start + block_) - start;
            continue;
        }
        std::size_t first = k;
        while (k < blocks && to_read[k])
            ++k;
        countByReading(start, std::min(to, from + k * block_), counts + first);
    }
}

// Counts the blocks as countRun does, reading all of them: one read of the text, the
// exact rules only on blocks that need them.
void ShownTextIndex::countByReading(std::size_t from, std::size_t to, std::size_t* counts) const
{
    constexpr std::size_t kExact = ~std::size_t(0);
    std::size_t blocks = (to - from + block_ - 1) / block_;
    std::fill(counts, counts + blocks, 0);
    std::size_t pos = from;
    reader_(from, to, [&](std::u16string_view units) {
        while (!units.empty()) {
            std::size_t k = (pos - from) / block_;
            std::size_t n = std::min(units.size(), from + (k + 1) * block_ - pos);
            if (counts[k] != kExact && !all_units_start_characters(units.substr(0, n)))
                counts[k] = kExact;
            pos += n;
            units.remove_prefix(n);
        }
    });
    for (std::size_t k = 0; k < blocks; ++k) {
        std::size_t start = from + k * block_, end = std::min(to, start + block_);
        counts[k] = counts[k] == kExact ? read(start, end).count() : end - start;
    }
}

// How many shown characters each block of units [from, to) holds, from is where the first
// one starts. A long range is shared among all cores: blocks count alone.
std::vector<std::size_t> ShownTextIndex::count(std::size_t from, std::size_t to) const
{
    // A run is 2 MiB of text at the memo's block size: enough to pay for starting a thread.
    constexpr std::size_t kRunBlocks = 64;
    std::vector<std::size_t> counts((to - from + block_ - 1) / block_);
    std::size_t runs = (counts.size() + kRunBlocks - 1) / kRunBlocks;
    if (runs <= 2) {
        countRun(from, to, counts.data());
        return counts;
    }
    std::size_t run = kRunBlocks * block_;
    run_chunks(0, runs, cp932::machine_split().threads, [&](std::size_t k, unsigned) {
        countRun(from + k * run, std::min(to, from + (k + 1) * run), counts.data() + k * kRunBlocks);
    });
    return counts;
}

// Replaces old_blocks blocks from first_block by blocks counted anew over units
// [from, to), and moves the blocks after them by what changed.
void ShownTextIndex::recount(std::size_t first_block, std::size_t old_blocks, std::size_t from, std::size_t to) const
{
    std::vector<std::size_t> counts = count(from, to);
    std::vector<std::size_t> starts(counts.size()), shown_starts(counts.size());
    std::size_t shown = shown_starts_[first_block];
    for (std::size_t k = 0; k < counts.size(); ++k) {
        starts[k] = from + k * block_;
        shown_starts[k] = shown;
        shown += counts[k];
    }
    std::size_t next = first_block + old_blocks;
    // Unsigned wrap-around gives the right sums for a shrinking text too.
    std::size_t unit_shift = to - starts_[next];
    std::size_t shown_shift = shown - shown_starts_[next];
    for (std::size_t k = next; k < starts_.size(); ++k) {
        starts_[k] += unit_shift;
        shown_starts_[k] += shown_shift;
    }
    auto at = std::ptrdiff_t(first_block), end = std::ptrdiff_t(next);
    starts_.erase(starts_.begin() + at, starts_.begin() + end);
    shown_starts_.erase(shown_starts_.begin() + at, shown_starts_.begin() + end);
    starts_.insert(starts_.begin() + at, starts.begin(), starts.end());
    shown_starts_.insert(shown_starts_.begin() + at, shown_starts.begin(), shown_starts.end());
}

void ShownTextIndex::replaced(std::size_t pos, std::size_t removed, std::size_t inserted)
{
    std::size_t old_size = size_;
    // Set before any recount, because read cuts its ranges to size_.
    size_ = size_ - removed + inserted;
    if (!built_)
        return;
    // Only the closing entry is there, so the text was empty and blockOf has no block to find.
    if (starts_.size() == 1) {
        recount(0, 0, 0, size_);
        return;
    }
    // A unit's kind hangs on the two units before it and the one after.
    std::size_t from = pos >= 2 ? pos - 2 : 0;
    std::size_t to = std::min(old_size, pos + removed + 2);
    std::size_t first = blockOf(from);
    std::size_t last = to > from ? blockOf(to - 1) : first;
    // The lists still hold old positions, so the end of the last touched block is moved by hand.
    // With blocks at 0, 4, 8 and the end at 10, inserting 3 units at 5 touches the first two;
    // their region becomes [0, 11), cut at 0, 4 and 8, and the old block at 8 moves to 11.
    std::size_t region_end = starts_[last + 1] - removed + inserted;
    recount(first, last - first + 1, starts_[first], region_end);
}

std::size_t ShownTextIndex::size() const
{
    if (!built_)
        build();
    return shown_starts_.back();
}

std::size_t ShownTextIndex::shownOffset(std::size_t pos) const
{
    if (!built_)
        build();
    if (pos >= size_)
        return shown_starts_.back();
    std::size_t k = blockOf(pos);
    return shown_starts_[k] + read(starts_[k], pos).count();
}

std::size_t ShownTextIndex::position(std::size_t offset) const
{
    if (!built_)
        build();
    if (offset >= shown_starts_.back())
        return size_;
    // Picks the last block that starts at or before offset, which passes over blocks with no shown
    // characters. The check above makes sure that a larger entry follows, so k + 1 exists.
    auto after = std::upper_bound(shown_starts_.begin(), shown_starts_.end(), offset);
    std::size_t k = std::size_t(after - shown_starts_.begin()) - 1;
    return read(starts_[k], starts_[k + 1]).nth(offset - shown_starts_[k]);
}

std::u16string ShownTextIndex::textOfUnits(std::size_t from, std::size_t to) const
{
    Piece piece = read(from, to);
    return shown_text(piece.units, piece.from - piece.base, piece.to - piece.base);
}

std::u16string ShownTextIndex::textOfCharacters(std::size_t from, std::size_t to) const
{
    std::size_t start = position(from);
    // If to lies before from, the result is an empty text.
    return textOfUnits(start, std::max(start, position(to)));
}

}  // namespace porlak::memo
