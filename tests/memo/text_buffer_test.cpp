/*
 * Runs a UTF-16 text buffer side by side with a std::u16string and requires the same text, size
 * and line positions from both. The random test makes each insert or remove on both; expectMatches
 * then works out the line starts from the string alone and puts its line queries to the buffer.
 * Smaller tests cover reads across chunk edges and ties for the longest line.
 */
#include "text_buffer.h"

#include <gtest/gtest.h>

#include <random>

using porlak::memo::TextBuffer;

namespace {

// Every query of the buffer agrees with a plain string holding the same text.
void expectMatches(const TextBuffer& buffer, const std::u16string& model)
{
    ASSERT_EQ(buffer.size(), model.size());
    ASSERT_EQ(buffer.text(), model);
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < model.size(); ++i)
        if (model[i] == u'\n')
            starts.push_back(i + 1);
    ASSERT_EQ(buffer.lineCount(), starts.size());
    for (std::size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(buffer.lineStart(line), starts[line]) << "line " << line;
        std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : model.size();
        ASSERT_EQ(buffer.lineEnd(line), end);
        ASSERT_EQ(buffer.lineOf(starts[line]), line);
        ASSERT_EQ(buffer.lineOf(end), line);
    }
}

}  // namespace

TEST(TextBuffer, StartsAsOneEmptyLine)
{
    TextBuffer buffer;
    expectMatches(buffer, u"");
    buffer.assign(u"\n");
    expectMatches(buffer, u"\n");
    EXPECT_EQ(buffer.lineLength(1), 0u);
}

TEST(TextBuffer, SliceAndAtReadAcrossChunks)
{
    // Longer than one chunk, so reads cross the chunk boundary.
    std::u16string text;
    for (int i = 0; i < 200000; ++i)
        text.push_back(char16_t(u'a' + i % 26));
    TextBuffer buffer;
    buffer.assign(text);
    EXPECT_EQ(buffer.slice(65530, 20), text.substr(65530, 20));
    EXPECT_EQ(buffer.at(65536), text[65536]);
    // Only ten units are left from 199990, so the slice stops at the end of the text.
    EXPECT_EQ(buffer.slice(199990, 100), text.substr(199990));
}

TEST(TextBuffer, RandomEditsMatchAPlainString)
{
    // Large enough that edits split chunks, empty some and cross their boundaries.
    std::mt19937 random(7);
    std::u16string model;
    for (int i = 0; i < 150000; ++i)
        model.push_back(random() % 9 == 0 ? u'\n' : char16_t(0x3041 + random() % 80));
    TextBuffer buffer;
    buffer.assign(model);
    expectMatches(buffer, model);

    for (int round = 0; round < 300; ++round) {
        std::size_t pos = random() % (model.size() + 1);
        if (random() % 2 == 0) {
            std::u16string piece;
            std::size_t length = random() % 5 == 0 ? 70000 : random() % 12;
            for (std::size_t i = 0; i < length; ++i)
                piece.push_back(random() % 4 == 0 ? u'\n' : u'x');
            buffer.insert(pos, piece);
            model.insert(pos, piece);
        } else {
            // Cut to what is left after pos, so both sides remove the same range; at the very end
            // that is nothing.
            std::size_t length = std::min<std::size_t>(model.size() - pos, random() % 7 == 0 ? 90000 : random() % 20);
            buffer.remove(pos, length);
            model.erase(pos, length);
        }
        if (round % 50 == 0)
            expectMatches(buffer, model);
    }
    expectMatches(buffer, model);

    buffer.remove(0, model.size());
    expectMatches(buffer, u"");
    buffer.insert(0, u"a\nb");
    expectMatches(buffer, u"a\nb");
}

TEST(TextBuffer, LongestLine)
{
    TextBuffer buffer;
    buffer.assign(u"ab\nabcd\n\nabcd\nabc");
    // The lengths are 2, 4, 0, 4 and 3; of the two lines with four units the first wins.
    EXPECT_EQ(buffer.longestLine(), 1u);
}
