/*
 * Keeps per-line row counts together with a Fenwick tree of their sums, to turn lines into screen
 * rows and back. Node i of tree_ sums the i & -i counts that end with line i - 1, and total_ is
 * the sum of all counts. A changed count patches only the nodes above it, but inserting or erasing
 * lines shifts what the nodes cover, so the tree is rebuilt.
 */
#include "row_index.h"

#include <algorithm>

namespace porlak::memo {

void RowIndex::reset(std::vector<std::int32_t> counts)
{
    counts_ = std::move(counts);
    rebuild();
}

void RowIndex::rebuild()
{
    std::size_t n = counts_.size();
    tree_.assign(n + 1, 0);
    total_ = 0;
    // Nodes that feed into i have smaller numbers and are finished by now, so one pass is enough.
    for (std::size_t i = 1; i <= n; ++i) {
        tree_[i] += counts_[i - 1];
        total_ += counts_[i - 1];
        std::size_t parent = i + (i & -i);
        if (parent <= n)
            tree_[parent] += tree_[i];
    }
}

void RowIndex::set(std::size_t line, std::int32_t count)
{
    std::int32_t delta = count - counts_[line];
    if (delta == 0)
        return;
    counts_[line] = count;
    total_ += delta;
    for (std::size_t i = line + 1; i < tree_.size(); i += i & -i)
        tree_[i] += delta;
}

std::int64_t RowIndex::rowsBefore(std::size_t line) const
{
    std::int64_t sum = 0;
    for (std::size_t i = std::min(line, counts_.size()); i > 0; i -= i & -i)
        sum += tree_[i];
    return sum;
}

std::size_t RowIndex::lineOfRow(std::int64_t row, std::int64_t* row_in_line) const
{
    std::size_t n = counts_.size();
    if (row >= total_) {
        *row_in_line = n == 0 ? 0 : counts_[n - 1] - 1;
        return n == 0 ? 0 : n - 1;
    }
    std::size_t pos = 0;
    std::int64_t rest = std::max<std::int64_t>(row, 0);
    std::size_t step = 1;
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2) {
        if (pos + step <= n && tree_[pos + step] <= rest) {
            pos += step;
            rest -= tree_[pos];
        }
    }
    *row_in_line = rest;
    return pos;
}

void RowIndex::insertLines(std::size_t at, std::size_t n, std::int32_t count)
{
    counts_.insert(counts_.begin() + std::ptrdiff_t(at), n, count);
    rebuild();
}

void RowIndex::eraseLines(std::size_t at, std::size_t n)
{
    counts_.erase(counts_.begin() + std::ptrdiff_t(at), counts_.begin() + std::ptrdiff_t(at + n));
    rebuild();
}

}  // namespace porlak::memo
