#include "codec/shown_text.h"

#include "codec/cp932.h"
#include "codec/utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace porlak {
namespace {

TEST(ShownText, CarriersShowAsTheirCharacterAlone)
{
    struct Case {
        std::string bytes;
        std::u16string shown;
    };
    const Case cases[] = {
        // clang-format off
        {"A\x80" "B", u"A\uFFFDB"},                      // a mark with a selector beyond U+FFFF
        {"\x81\r", u"\uFFFD\uFFFD"},                     // a lead byte, then CR as a mark (VS14)
        {std::string("\0\x7F", 2), std::u16string(u"\0\x7F", 2)},
        {"\x87\x90=\x81\xE0", u"\u2252=\u2252"},         // NEC row 13 and JIS X 0208
        {"\xED\x40\xFA\x5C", u"\u7E8A\u7E8A"},           // NEC-selected IBM against IBM
        {"\xFA\x4A\x87\x54", u"\u2160\u2160"},           // IBM row 0xFA against NEC row 13
        {"\xEE\xF9\xFA\x54\x81\xCA", u"\uFFE2\uFFE2\uFFE2"},  // the second other code, VS255
        {"\xFD\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
        {"\x82\xA0\r\n\x82\xA2", u"\u3042\n\u3044"},
        // clang-format on
    };
    for (const Case& c : cases) {
        std::u16string text = cp932::decode(c.bytes);
        EXPECT_EQ(shown_text(text), c.shown) << c.bytes;
    }
}

TEST(ShownText, OtherSelectorsStay)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        // clang-format off
        {u"A\U000E01EF", u"A\U000E01EF"},              // A has no other code
        {u"\u2252\U000E01EE", u"\u2252\U000E01EE"},    // ≒ has one other code, which VS256 picks
        {u"\u845B\U000E0100", u"\u845B\U000E0100"},    // an ideographic variation sequence
        {u"A\uFE00", u"A\uFE00"},                      // a selector after a plain letter
        {u"\uFFFD", u"\uFFFD"},                        // a mark without its byte
        {u"\U0001F600", u"\U0001F600"},                // a character beyond U+FFFF
        {u"\xD800x\xDC00", u"\xD800x\xDC00"},          // lone halves
        {u"\uFFFD\uFE00\uFE01", u"\uFFFD\uFE01"},      // a second selector after a mark's
        // clang-format on
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(shown_text(text), shown);
}

// The counts an index builds on, over a window that starts inside a carrier: the
// selectors of the mark of 0x80 (units 1-3) and of ≒ of 0x8790 (units 4-6) start no
// shown character, nor does the emoji's low half (unit 8).
TEST(ShownText, CountsShownCharactersInAWindow)
{
    const std::u16string text = cp932::decode("A\x80\x87\x90") + u"\U0001F600B";
    ASSERT_EQ(text.size(), 10u);
    struct Case {
        std::size_t from, to, characters, second_start;
    };
    const Case cases[] = {
        {0, 10, 5, 1}, {2, 10, 3, 7}, {2, 5, 1, 5}, {5, 9, 1, 9}, {8, 10, 1, 10}, {3, 3, 0, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_characters(text, c.from, c.to), c.characters) << c.from << "-" << c.to;
        EXPECT_EQ(shown_character_start(text, c.from, c.to, 1), c.second_start) << c.from << "-" << c.to;
    }
}

// The quick test a count makes before the exact rules: each unit that can start no shown
// character is found wherever it is in a long run of Japanese text, and its neighbours in
// the code space are not.
TEST(ShownText, FindsTheUnitsThatMayStartNoCharacter)
{
    const std::u16string japanese(600, u'\u3042');
    EXPECT_TRUE(all_units_start_characters(japanese));
    EXPECT_TRUE(all_units_start_characters(u""));
    for (char16_t u : {u'\xDB3F', u'\xDB41', u'\xDBFF', u'\uE000', u'\uFDFF', u'\uFE10', u'\uFFFD', u'A'}) {
        std::u16string text = japanese;
        text[300] = u;
        EXPECT_TRUE(all_units_start_characters(text)) << int(u);
    }
    for (char16_t u : {u'\xDC00', u'\xDFFF', u'\xDB40', u'\uFE00', u'\uFE0F'})
        for (std::size_t at : {0, 255, 256, 511, 512, 599}) {
            std::u16string text = japanese;
            text[at] = u;
            EXPECT_FALSE(all_units_start_characters(text)) << int(u) << " at " << at;
            EXPECT_FALSE(all_units_start_characters(std::u16string_view(text).substr(at, 1))) << int(u);
        }
}

// The count skips runs without such units and applies the rules to the others: over
// random texts of carriers, look-alikes, pairs and lone halves it gives what the shown text
// of the whole prefix gives, for ranges that start and end anywhere, runs cut mid-carrier.
TEST(ShownText, CountsInRunsAsTheShownTextHolds)
{
    const std::u16string pieces[] = {
        // clang-format off
        u"\u3042\u3044\u3046\u3048\u304A\u65E5\u672C", u"abc\n", u"\uFFFD\uFE00", u"\uFFFD\U000E0170",
        u"\u2252\U000E01EF", u"\uFFE2\U000E01EE", u"A\U000E01EF", u"\U0001F600", u"\xD800", u"\xDC00",
        u"\xDB40", u"\xDDEF", u"\uFE0F", u"\uFFFD\uFE00\uFE01",
        // clang-format on
    };
    std::mt19937 random(5);
    for (int round = 0; round < 10; ++round) {
        std::u16string text;
        while (text.size() < 300)
            text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        std::vector<std::size_t> before(text.size() + 1);
        for (std::size_t p = 0; p <= text.size(); ++p) {
            std::u16string shown = shown_text(text, 0, p);
            for (std::size_t i = 0; i < shown.size(); ++i)
                before[p] += !(is_low_surrogate(shown[i]) && i > 0 && is_high_surrogate(shown[i - 1]));
        }
        for (std::size_t from = 0; from <= text.size(); ++from)
            for (std::size_t length : {0, 1, 31, 32, 33, 64, 97, 300}) {
                std::size_t to = std::min(text.size(), from + length);
                ASSERT_EQ(shown_characters(text, from, to), before[to] - before[from])
                    << "round " << round << " from " << from << " to " << to;
            }
    }
}

}  // namespace
}  // namespace porlak
