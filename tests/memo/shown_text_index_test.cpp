#include "shown_text_index.h"

#include "text_tree.h"

#include "codec/cp932.h"
#include "codec/shown_text.h"
#include "codec/utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>

namespace porlak::memo {
namespace {

// The number of characters (code points) in a UTF-16 string; a lone half counts as one.
std::size_t characters(std::u16string_view s)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        n += !(is_low_surrogate(s[i]) && i > 0 && is_high_surrogate(s[i - 1]));
    return n;
}

// An index of text that reads it in pieces cut at cut, cut + piece, cut + 2 piece...
ShownTextIndex over(const std::u16string& text, std::size_t block, std::size_t piece = 7, std::size_t cut = 0)
{
    auto reader = [&text, piece, cut](std::size_t from, std::size_t to,
                                      const std::function<void(std::u16string_view)>& out) {
        to = std::min(to, text.size());
        for (std::size_t at = from; at < to;) {
            std::size_t next = at < cut ? cut : cut + ((at - cut) / piece + 1) * piece;
            std::size_t end = std::min(to, next);
            out(std::u16string_view(text).substr(at, end - at));
            at = end;
        }
    };
    ShownTextIndex shown(reader, block);
    shown.reset(text.size());
    return shown;
}

// Checks every answer of the index about units against the whole text's shown text.
void expect_agrees(const ShownTextIndex& index, const std::u16string& text, const std::string& where)
{
    ASSERT_EQ(index.size(), characters(shown_text(text))) << where;
    std::size_t before = 0;
    for (std::size_t p = 0; p <= text.size(); before += shown_characters(text, p, p + 1), ++p)
        ASSERT_EQ(index.shownOffset(p), before) << where << " pos " << p;
}

// Over texts decoded from bytes, with blocks of 4 units that end inside carriers: the
// index gives what reading the whole text gives.
TEST(ShownTextIndex, AgreesWithTheWholeTextAcrossBlocks)
{
    const char* const files[] = {"A\x80"
                                 "B",
                                 "\x81\r",
                                 "\x87\x90=\x81\xE0",
                                 "\xED\x40\xFA\x5C",
                                 "\xEE\xF9\xFA\x54\x81\xCA",
                                 "\xFD\xFE\xFF",
                                 "\x82\xA0\r\n\x82\xA2"};
    for (const char* bytes : files) {
        const std::u16string text = cp932::decode(bytes);
        const std::u16string shown = shown_text(text);
        ShownTextIndex index = over(text, 4);
        EXPECT_EQ(index.size(), characters(shown)) << bytes;
        EXPECT_EQ(index.textOfUnits(0, text.size()), shown) << bytes;
        EXPECT_EQ(index.textOfCharacters(0, index.size()), shown) << bytes;
    }
}

TEST(ShownTextIndex, OffsetsBothWays)
{
    // A, the mark of 0x80 (3 units), ≒ of 0x8790 (3 units), an emoji (2 units), B.
    std::u16string text = cp932::decode("A\x80\x87\x90") + u"\U0001F600B";
    ASSERT_EQ(text.size(), 10u);
    ShownTextIndex index = over(text, 3);
    EXPECT_EQ(index.size(), 5u);
    const std::size_t offset_at[] = {0, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5};
    for (std::size_t pos = 0; pos <= text.size(); ++pos)
        EXPECT_EQ(index.shownOffset(pos), offset_at[pos]) << pos;
    const std::size_t position_of[] = {0, 1, 4, 7, 9, 10, 10};
    for (std::size_t offset = 0; offset <= 6; ++offset)
        EXPECT_EQ(index.position(offset), position_of[offset]) << offset;
    EXPECT_EQ(index.textOfCharacters(1, 4), u"\uFFFD\u2252\U0001F600");
    // A piece that starts inside a carrier leaves its selector out.
    EXPECT_EQ(index.textOfUnits(2, 5), u"\u2252");
}

// Carriers, their look-alikes, pairs and lone halves, which texts are made of at random.
const std::u16string kTrickyPieces[] = {
    // clang-format off
    u"a", u"\u65E5", u"\n", u"\uFFFD\uFE00", u"\uFFFD\U000E0170", u"\u2252\U000E01EF",
    u"\uFFE2\U000E01EE", u"A\U000E01EF", u"\uFFFD", u"\U0001F600", u"\xD800", u"\xDC00",
    u"\xDB40", u"\xDDEF", u"\uFE00", u"\uFE0F", u"\uFFFD\uFE00\uFE01", u"\U000E0100",
    // clang-format on
};

std::u16string tricky_text(std::mt19937& random, int most)
{
    std::u16string s;
    for (int n = std::uniform_int_distribution<int>(0, most)(random); n > 0; --n)
        s += kTrickyPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kTrickyPieces) - 1)(random)];
    return s;
}

// The index counts most blocks without the exact rules and reads the text in pieces: every
// block size and every place of the pieces' cuts give the counts of the whole text.
TEST(ShownTextIndex, CountsAtEveryBlockAndPieceCut)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::u16string text = tricky_text(random, 16);
        for (std::size_t block : {1, 2, 3, 4, 5, 8, 64})
            for (std::size_t piece : {1, 2, 3, 5, 1000})
                for (std::size_t cut = 0; cut < std::min<std::size_t>(piece, text.size() + 1); ++cut)
                    expect_agrees(over(text, block, piece, cut), text,
                                  "round " + std::to_string(round) + " block " + std::to_string(block) + " piece " +
                                      std::to_string(piece) + " cut " + std::to_string(cut));
    }
}

// Enough blocks that the count is shared among threads: Japanese text with tricky runs at
// a few places, built, then an edit that inserts most of the text again.
TEST(ShownTextIndex, LongCountsSharedAmongThreads)
{
    std::mt19937 random(3);
    std::u16string text(6000, u'\u65E5');
    for (std::size_t at : {0, 1023, 2048, 4095, 5990})
        text.replace(at, 0, tricky_text(random, 6));
    ShownTextIndex index = over(text, 4, 13);
    expect_agrees(index, text, "built");
    std::u16string inserted = text.substr(5, 5000);
    text.replace(100, 3, inserted);
    index.replaced(100, 3, inserted.size());
    expect_agrees(index, text, "edited");
}

// Texts made of carriers, their look-alikes and pairs, edited at random places (also
// inside carriers), keep every answer equal to reading the whole text.
TEST(ShownTextIndex, EditsKeepTheIndexRight)
{
    std::mt19937 random(15);
    auto some_text = [&](int most) { return tricky_text(random, most); };
    for (std::size_t block : {1, 2, 5, 16}) {
        std::u16string text = some_text(40);
        ShownTextIndex index = over(text, block);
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
            ASSERT_EQ(index.textOfCharacters(from, to), shown_text(text, index.position(from), index.position(to)));
        }
    }
}

// An index of a tree that tells which of its pieces need no reading, as the memo has it:
// Japanese text with carriers and pairs here and there, edited as a user does, then all of
// it typed over and brought back, as undo does.
TEST(ShownTextIndex, CountsWhatTheTextTellsWithoutReadingIt)
{
    std::mt19937 random(5);
    std::u16string text(300000, u'\u65E5');
    for (std::size_t at : {0, 40000, 131072, 299990})
        text.replace(at, 0, tricky_text(random, 8));
    TextTree tree{text};
    auto reader = [&tree](std::size_t from, std::size_t to, const std::function<void(std::u16string_view)>& piece) {
        tree.read(from, to, piece);
    };
    auto starts = [&tree](std::size_t from, std::size_t to, const std::function<void(std::size_t, bool)>& run) {
        tree.readStarts(from, to, run);
    };
    ShownTextIndex index(reader, 256, starts);
    index.reset(text.size());
    expect_agrees(index, text, "built");
    auto edit = [&](std::size_t pos, std::size_t removed, const TextTree& inserted) {
        tree.remove(pos, removed);
        tree.insert(pos, inserted);
        text.replace(pos, removed, inserted.text());
        index.replaced(pos, removed, inserted.size());
    };
    // Carriers typed into pieces that held none, and a removal across pieces.
    for (std::size_t pos : {5, 70000, 200000})
        edit(pos, 1, TextTree(std::u16string(u"\uFFFD\uFE00")));
    edit(30000, 50000, TextTree());
    expect_agrees(index, text, "typed");
    TextTree all = tree.copy(0, tree.size());
    edit(0, tree.size(), TextTree(std::u16string(u"x")));
    edit(0, 1, all);
    expect_agrees(index, text, "brought back");
}

}  // namespace
}  // namespace porlak::memo
