/*
 * Compares RowIndex, which maps lines to rows and back, with sums taken over a plain vector of row
 * counts that receives the same changes.
 */
#include "row_index.h"

#include <gtest/gtest.h>

#include <random>

using porlak::memo::RowIndex;

TEST(RowIndex, AgreesWithPlainSumsThroughChanges)
{
    std::mt19937 random(3);
    std::vector<std::int32_t> counts(1000);
    for (auto& c : counts)
        c = 1 + random() % 5;
    RowIndex index;
    index.reset(counts);

    auto check = [&] {
        std::int64_t sum = 0;
        for (std::size_t line = 0; line < counts.size(); ++line) {
            ASSERT_EQ(index.rowsBefore(line), sum);
            for (std::int32_t r = 0; r < counts[line]; ++r) {
                std::int64_t in_line;
                ASSERT_EQ(index.lineOfRow(sum + r, &in_line), line);
                ASSERT_EQ(in_line, r);
            }
            sum += counts[line];
        }
        ASSERT_EQ(index.total(), sum);
        std::int64_t in_line;
        // A row past the end gives the last line and the last row in it.
        EXPECT_EQ(index.lineOfRow(sum + 10, &in_line), counts.size() - 1);
        EXPECT_EQ(in_line, counts.back() - 1);
    };
    check();
    for (int i = 0; i < 50; ++i) {
        std::size_t line = random() % counts.size();
        counts[line] = 1 + random() % 9;
        index.set(line, counts[line]);
    }
    check();
    index.insertLines(10, 3, 2);
    counts.insert(counts.begin() + 10, 3, 2);
    index.eraseLines(500, 7);
    counts.erase(counts.begin() + 500, counts.begin() + 507);
    check();
}
