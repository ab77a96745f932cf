#include "codec/encoded_size.h"

#include "codec/cp932.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace porlak::cp932 {
namespace {

// Texts of every kind the codec writes: decoded random bytes (marks, duplicate codes,
// controls, line breaks), with characters from other systems and CRs typed in. The
// bound is never below what encode writes and never above two bytes a unit; without
// U+00A5, U+203E and CR it is exact. The exact count is exact, in parts too.
TEST(EncodedSize, BoundsWhatEncodeWrites)
{
    std::mt19937 random(256);
    std::uniform_int_distribution<int> length(0, 40), any(0, 255), pick(0, 99);
    const std::u16string typed[] = {u"\u00A5", u"\u203E", u"\r", u"\u301C", u"\uFF71", u"\u3042", u"\n"};
    for (int round = 0; round < 100'000; ++round) {
        std::string bytes;
        for (int n = length(random); n > 0; --n)
            bytes += char(any(random));
        std::u16string text = decode(bytes);
        bool exact = true;
        if (pick(random) < 30) {
            const std::u16string& piece = typed[std::size_t(pick(random)) % std::size(typed)];
            exact = piece != u"\u00A5" && piece != u"\u203E" && piece != u"\r";
            text.insert(std::uniform_int_distribution<std::size_t>(0, text.size())(random), piece);
        }
        auto written = encode(text);
        if (!written.ok())
            continue;  // a CR or character typed into a carrier
        const std::uint64_t size = written.value().size();
        const std::uint64_t bound = encoded_size_bound(text);
        ASSERT_LE(size, bound) << "round " << round;
        ASSERT_LE(bound, kMostBytesPerUnit * text.size()) << "round " << round;
        if (exact) {
            ASSERT_EQ(size, bound) << "round " << round;
        }
        // The exact count, also of the text cut in two (a CR LF too) and counted in parts.
        ASSERT_EQ(encoded_size(text), size) << "round " << round;
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
        const std::u16string_view whole(text);
        ASSERT_EQ(encoded_size(whole.substr(0, cut)) + encoded_size(whole.substr(cut), cut ? text[cut - 1] : u'\0'),
                  size)
            << "round " << round << ", cut at " << cut;
    }
}

TEST(EncodedSize, CountsEachKindOfUnit)
{
    EXPECT_EQ(encoded_size_bound(u""), 0u);
    EXPECT_EQ(encoded_size_bound(u"a\u3042\n\uFF71"), 1u + 2 + 2 + 1);
    EXPECT_EQ(encoded_size_bound(u"\uFFFD\uFE00\uFFFD\U000E0171"), 2u);  // two marks
    EXPECT_EQ(encoded_size_bound(u"\u2252\U000E01EF"), 2u);              // a duplicate code
}

}  // namespace
}  // namespace porlak::cp932
