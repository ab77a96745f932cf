#include "codec/saved_size.h"

#include "codec/cp932.h"
#include "codec/encoded_size.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace porlak::cp932 {
namespace {

std::uint64_t weighed_text(const std::string& bytes)
{
    return cp932::encoded_size_bound(cp932::decode(bytes));
}

TEST(SavedSize, EachLineBreakTheDecoderSeesIsSavedAsCrLf)
{
    const std::pair<std::string, std::uint64_t> cases[] = {
        {"", 0},
        {"a", 1},
        {"\r\n", 2},
        {"\n", 2},
        {"\r", 2},
        {"\r\r\n", 4},
        {"\n\r", 4},
        {"a\nb\r\nc\r", 9},
        {"\x82\xA0\n", 4},            // a kana before a lone LF
        {"\x81\n", 2},                // an LF after a lead byte is a byte of its own
        {"\x81\r\n", 4},              // so is a CR, and the LF after it is alone
        {"\x81\x81\n", 4},            // 0x81 0x81 is a pair: the LF after it is a break
        {"\x81\x81\x81\r\n", 6},      // an odd run ends in a lead byte
        {"\xE0\xFC\x9F\xE0\r\n", 6},  // an even run of both lead ranges ends a pair
        {"\x40\x81\r", 3},            // a byte outside the lead ranges ends a character
    };
    for (const auto& [bytes, saved] : cases) {
        EXPECT_EQ(saved_size(bytes), saved) << testing::PrintToString(bytes);
        EXPECT_EQ(saved_size(bytes), weighed_text(bytes)) << testing::PrintToString(bytes);
    }
}

// The count on the bytes stands in for weighing the decoded text: they must never differ.
TEST(SavedSize, AgreesWithTheDecodedTextUnderRandomBytes)
{
    const char alphabet[] = {'\r',   '\n',   'a',    '\0',   '\x81', '\x9F', '\xE0', '\xFC', '\x40',
                             '\x7F', '\x80', '\xA0', '\xDF', '\xFD', '\x82', '\xA9', '\xED', '\x87'};
    std::mt19937 random(8);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1), length(0, 24);
    for (int round = 0; round < 50'000; ++round) {
        std::string bytes(length(random), '\0');
        for (char& b : bytes)
            b = alphabet[pick(random)];
        ASSERT_EQ(saved_size(bytes), weighed_text(bytes)) << testing::PrintToString(bytes);
    }
}

// A big file is counted in parts on several threads; a line break or a run of lead bytes
// across the cut between two parts counts as in one pass.
TEST(SavedSize, BigBytesCountedInPartsAsInOnePass)
{
    const std::string pattern = "\x81\r\n\x81\x81\n\ra\r\n\x82\xA0\n\x9F\x9F\x9F";
    std::string bytes;
    while (bytes.size() < (std::size_t(40) << 20))
        bytes += pattern;
    EXPECT_EQ(saved_size(bytes), weighed_text(bytes));
}

}  // namespace
}  // namespace porlak::cp932
