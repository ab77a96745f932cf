#include "codec/shown_text.h"

#include "codec/cp932.h"
#include "codec/utf16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace porlak {
namespace {

// The number of characters (code points) in a UTF-16 string; a lone half counts as one.
std::size_t characters(std::u16string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        n += !(is_low_surrogate(s[i]) && i > 0 && is_high_surrogate(s[i - 1]));
    return n;
}

ShownText over(const std::u16string& text, std::size_t block)
{
    ShownText shown([&text](std::size_t pos, std::size_t length) { return text.substr(pos, length); }, block);
    shown.reset(text.size());
    return shown;
}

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
        ShownText index = over(text, 4);
        EXPECT_EQ(index.size(), characters(c.shown)) << c.bytes;
        EXPECT_EQ(index.text(0, text.size()), c.shown) << c.bytes;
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

TEST(ShownText, OffsetsBothWays)
{
    // A, the mark of 0x80 (3 units), ≒ of 0x8790 (3 units), an emoji (2 units), B.
    std::u16string text = cp932::decode("A\x80\x87\x90") + u"\U0001F600B";
    ASSERT_EQ(text.size(), 10u);
    ShownText index = over(text, 3);
    EXPECT_EQ(index.size(), 5u);
    const std::size_t offset_at[] = {0, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5};
    for (std::size_t pos = 0; pos <= text.size(); ++pos)
        EXPECT_EQ(index.shownOffset(pos), offset_at[pos]) << pos;
    const std::size_t position_of[] = {0, 1, 4, 7, 9, 10, 10};
    for (std::size_t offset = 0; offset <= 6; ++offset)
        EXPECT_EQ(index.position(offset), position_of[offset]) << offset;
    EXPECT_EQ(index.shownText(1, 4), u"\uFFFD\u2252\U0001F600");
    // A piece that starts inside a carrier leaves its selector out.
    EXPECT_EQ(index.text(2, 5), u"\u2252");
}

// Texts made of carriers, their look-alikes and pairs, edited at random places (also
// inside carriers), keep every answer equal to reading the whole text.
TEST(ShownText, EditsKeepTheIndexRight)
{
    const std::u16string pieces[] = {
        // clang-format off
        u"a", u"\u65E5", u"\n", u"\uFFFD\uFE00", u"\uFFFD\U000E0170", u"\u2252\U000E01EF",
        u"\uFFE2\U000E01EE", u"A\U000E01EF", u"\uFFFD", u"\U0001F600", u"\xD800", u"\xDC00",
        u"\xDB40", u"\xDDEF", u"\uFE00",
        // clang-format on
    };
    std::mt19937 random(15);
    auto some_text = [&](int most) {
        std::u16string s;
        for (int n = std::uniform_int_distribution<int>(0, most)(random); n > 0; --n)
            s += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
        return s;
    };
    for (std::size_t block : {1, 2, 5, 16}) {
        std::u16string text = some_text(40);
        ShownText index = over(text, block);
        for (int step = 0; step < 200; ++step) {
            std::size_t pos = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
            std::size_t removed =
                std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(6, text.size() - pos))(random);
            std::u16string inserted = some_text(3);
            text.replace(pos, removed, inserted);
            index.replaced(pos, removed, inserted.size());

            std::u16string shown = shown_text(text);
            ASSERT_EQ(index.size(), characters(shown)) << "block " << block << " step " << step;
            std::size_t offset = 0;
            for (std::size_t p = 0; p <= text.size(); ++p) {
                std::size_t expected = characters(shown_text(text, 0, p));
                ASSERT_EQ(index.shownOffset(p), expected) << "block " << block << " step " << step << " pos " << p;
                if (p < text.size() && characters(shown_text(text, 0, p + 1)) > expected) {
                    ASSERT_EQ(index.position(offset), p) << "block " << block << " step " << step;
                    ++offset;
                }
            }
            ASSERT_EQ(index.position(offset), text.size());
            std::size_t from = std::uniform_int_distribution<std::size_t>(0, offset)(random);
            std::size_t to = std::uniform_int_distribution<std::size_t>(from, offset)(random);
            ASSERT_EQ(index.shownText(from, to), shown_text(text, index.position(from), index.position(to)));
        }
    }
}

}  // namespace
}  // namespace porlak
