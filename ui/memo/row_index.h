#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace porlak::memo {

// How many screen rows each line takes when lines wrap, with prefix sums (a Fenwick tree)
// so that the row of a line and the line of a row are found in O(log n) and one line's
// count changes in O(log n). Lines not wrapped yet hold a guess; the guess is replaced
// when the line is first laid out, which is what keeps loading a large file cheap.
class RowIndex {
public:
    void reset(std::vector<std::int32_t> counts);
    std::size_t lineCount() const { return counts_.size(); }
    std::int32_t count(std::size_t line) const { return counts_[line]; }
    void set(std::size_t line, std::int32_t count);
    // Rows above the line.
    std::int64_t rowsBefore(std::size_t line) const;
    std::int64_t total() const { return total_; }
    // The line that holds row `row` (clamped to the last line) and the row within it.
    std::size_t lineOfRow(std::int64_t row, std::int64_t* row_in_line) const;

    void insertLines(std::size_t at, std::size_t n, std::int32_t count);
    void eraseLines(std::size_t at, std::size_t n);

private:
    void rebuild();

    std::vector<std::int32_t> counts_;
    std::vector<std::int32_t> tree_;
    std::int64_t total_ = 0;
};

}  // namespace porlak::memo
