#pragma once

#include "line_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QtGlobal>

namespace porlak::memo {

class AdvanceTable;

// What wrapping needs: the width to wrap at, the advances, and how many units a row is
// guessed to hold where a line is not wrapped yet.
struct WrapMeasure {
    qreal width = 1;
    AdvanceTable* advances = nullptr;
    double units_per_row = 1;
};

// The rows of one line when lines wrap.
//
// A line of up to kBlockMax units wraps as a whole. A longer one is cut into blocks of
// about kBlock units at places where a row may begin, and each block wraps on its own the
// first time one of its rows is needed (until then its rows are guessed from its length).
// So an edit rewraps only the block it is in and the later blocks just move, however long
// the line: greedy wrapping alone would reflow every later row. A row ends early where a
// block does, once in every 16 K to 64 K units of such a line.
class WrappedLine {
public:
    static constexpr std::size_t kBlock = std::size_t(1) << 15;
    static constexpr std::size_t kBlockMax = 2 * kBlock;

    WrappedLine(const LineText& line, const WrapMeasure& measure);

    // A row: its index in the line and the columns [start, end) it spans.
    struct Row {
        std::int64_t index = 0;
        std::size_t start = 0, end = 0;
    };
    // Counting guessed rows of blocks not wrapped yet.
    std::int64_t rowCount() const { return rows_; }
    // Every block wrapped.
    std::int64_t exactRowCount(const LineText& line, const WrapMeasure& measure);
    // The row that holds the column; the line's end belongs to its last row.
    Row rowAt(std::size_t column, const LineText& line, const WrapMeasure& measure);
    // The row with this index, clamped to the line's rows.
    Row rowByIndex(std::int64_t index, const LineText& line, const WrapMeasure& measure);

    // The rows of a line after an edit, made from those of the lines it came from: the
    // line's columns [0, a) are `head`'s, and its columns from b on are `tail`'s from e on
    // (head and tail may be one line edited in place, or missing). Blocks clear of the edit
    // are taken over, so the sources are left without them; only the text between them is
    // wrapped again. Nothing when neither source is known.
    static std::optional<WrappedLine> splice(WrappedLine* head, std::size_t a, WrappedLine* tail, std::size_t e,
                                             std::size_t b, const LineText& now, const WrapMeasure& measure);

private:
    struct Block {
        std::size_t start = 0, length = 0;
        std::int64_t rows = 1;
        std::vector<std::uint32_t> starts;  // of its rows, from the block's start; empty until wrapped
    };

    WrappedLine() = default;
    std::size_t blockOfColumn(std::size_t column) const;
    void wrap(std::size_t k, const LineText& line, const WrapMeasure& measure);
    Row rowIn(std::size_t k, std::size_t r) const;
    void appendBlocks(std::size_t from, std::size_t to, bool wrap_now, const LineText& line,
                      const WrapMeasure& measure);
    void recount();

    std::vector<Block> blocks_;
    std::vector<std::int64_t> first_rows_;
    std::int64_t rows_ = 0;
};

}  // namespace porlak::memo
