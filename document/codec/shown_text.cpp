#include "codec/shown_text.h"

#include "codec/cp932.h"
#include "codec/cp932_tables.h"
#include "codec/utf16.h"

#include <algorithm>

namespace porlak {
namespace {

enum class Unit {
    Start,   // the first unit of a shown character
    Rest,    // the second half of a shown surrogate pair
    Hidden,  // a carrier's selector
};

// Whether the selector U+DB40 low, right after before, belongs to a carrier: every
// selector does after the mark, a duplicate selector after a character that has the
// code it picks.
bool hides(char16_t before, char16_t low)
{
    if (low < cp932::kFirstSelectorLow || low > cp932::kLastSelectorLow)
        return false;
    if (before == cp932::kMarkCharacter)
        return true;
    const std::uint16_t* others = cp932::tables().other_codes[before];
    for (int k = 0; k < cp932::kMaxOtherCodes; ++k)
        if (low == low_surrogate(cp932::kDuplicateSelectors[k]) && others[k] != cp932::kNoCode)
            return true;
    return false;
}

// What w[k] is. Units outside w count as absent, so w must reach two units before and
// one after the units asked about, unless it ends with the text.
Unit kind(std::u16string_view w, std::size_t k)
{
    char16_t u = w[k];
    // Below the surrogates, or above them and no selector: one test for most text.
    if (u < kFirstSurrogate || (u > kLastSurrogate && (u < cp932::kSelector1 || u > cp932::kSelector16))) [[likely]]
        return Unit::Start;
    if (u >= cp932::kSelector1)
        return k > 0 && w[k - 1] == cp932::kMarkCharacter ? Unit::Hidden : Unit::Start;
    if (u < kFirstLowSurrogate)  // a high surrogate
        return u == cp932::kSelectorHigh && k > 0 && k + 1 < w.size() && hides(w[k - 1], w[k + 1]) ? Unit::Hidden
                                                                                                   : Unit::Start;
    if (k == 0 || w[k - 1] < kFirstSurrogate || w[k - 1] >= kFirstLowSurrogate)
        return Unit::Start;  // a lone low half
    return w[k - 1] == cp932::kSelectorHigh && k >= 2 && hides(w[k - 2], u) ? Unit::Hidden : Unit::Rest;
}

void append_shown(std::u16string_view w, std::size_t from, std::size_t to, std::u16string& out)
{
    for (std::size_t k = from; k < to; ++k)
        if (kind(w, k) != Unit::Hidden)
            out.push_back(w[k]);
}

}  // namespace

std::u16string shown_text(std::u16string_view text, std::size_t from, std::size_t to)
{
    std::u16string out;
    to = std::min(to, text.size());
    if (from < to) {
        out.reserve(to - from);
        append_shown(text, from, to, out);
    }
    return out;
}

// Units [from, to) of the text with the context that tells their kinds.
struct ShownText::Piece {
    std::u16string units;
    std::size_t base;  // where units starts in the text
    std::size_t from, to;

    std::size_t count() const
    {
        std::size_t n = 0;
        for (std::size_t k = from - base; k < to - base; ++k)
            n += kind(units, k) == Unit::Start;
        return n;
    }
    // Where the n-th shown character of the piece starts, or to.
    std::size_t nth(std::size_t n) const
    {
        for (std::size_t k = from - base; k < to - base; ++k)
            if (kind(units, k) == Unit::Start && n-- == 0)
                return base + k;
        return to;
    }
};

ShownText::ShownText(Reader reader, std::size_t block)
    : reader_(std::move(reader)), block_(std::max<std::size_t>(block, 1))
{
}

ShownText::Piece ShownText::read(std::size_t from, std::size_t to) const
{
    to = std::min(to, size_);
    from = std::min(from, to);
    std::size_t lo = from >= 2 ? from - 2 : 0;
    std::size_t hi = std::min(size_, to + 1);
    return Piece{reader_(lo, hi - lo), lo, from, to};
}

void ShownText::reset(std::size_t size)
{
    size_ = size;
    built_ = false;
    starts_.clear();
    shown_starts_.clear();
}

void ShownText::build()
{
    starts_.assign(1, 0);
    shown_starts_.assign(1, 0);
    built_ = true;
    recount(0, 0, 0, size_);
}

std::size_t ShownText::blockOf(std::size_t pos) const
{
    auto after = std::upper_bound(starts_.begin(), starts_.end() - 1, pos);
    return std::size_t(after - starts_.begin()) - 1;
}

// Replaces old_blocks blocks from first_block by blocks counted anew over units
// [from, to), and moves the blocks after them by what changed.
void ShownText::recount(std::size_t first_block, std::size_t old_blocks, std::size_t from, std::size_t to)
{
    std::vector<std::size_t> starts, shown_starts;
    std::size_t shown = shown_starts_[first_block];
    for (std::size_t p = from; p < to; p += block_) {
        starts.push_back(p);
        shown_starts.push_back(shown);
        shown += read(p, std::min(to, p + block_)).count();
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

void ShownText::replaced(std::size_t pos, std::size_t removed, std::size_t inserted)
{
    std::size_t old_size = size_;
    size_ = size_ - removed + inserted;
    if (!built_)
        return;
    if (starts_.size() == 1) {
        recount(0, 0, 0, size_);
        return;
    }
    // A unit's kind hangs on the two units before it and the one after.
    std::size_t from = pos >= 2 ? pos - 2 : 0;
    std::size_t to = std::min(old_size, pos + removed + 2);
    std::size_t first = blockOf(from);
    std::size_t last = to > from ? blockOf(to - 1) : first;
    std::size_t region_end = starts_[last + 1] - removed + inserted;
    recount(first, last - first + 1, starts_[first], region_end);
}

std::size_t ShownText::size()
{
    if (!built_)
        build();
    return shown_starts_.back();
}

std::size_t ShownText::shownOffset(std::size_t pos)
{
    if (!built_)
        build();
    if (pos >= size_)
        return shown_starts_.back();
    std::size_t k = blockOf(pos);
    return shown_starts_[k] + read(starts_[k], pos).count();
}

std::size_t ShownText::position(std::size_t offset)
{
    if (!built_)
        build();
    if (offset >= shown_starts_.back())
        return size_;
    auto after = std::upper_bound(shown_starts_.begin(), shown_starts_.end(), offset);
    std::size_t k = std::size_t(after - shown_starts_.begin()) - 1;
    return read(starts_[k], starts_[k + 1]).nth(offset - shown_starts_[k]);
}

std::u16string ShownText::text(std::size_t from, std::size_t to) const
{
    Piece piece = read(from, to);
    std::u16string out;
    out.reserve(piece.to - piece.from);
    append_shown(piece.units, piece.from - piece.base, piece.to - piece.base, out);
    return out;
}

std::u16string ShownText::shownText(std::size_t from, std::size_t to)
{
    std::size_t start = position(from);
    return text(start, std::max(start, position(to)));
}

}  // namespace porlak
