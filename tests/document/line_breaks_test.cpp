/*
 * Checks how line breaks are brought to CR LF under two code pages, with one table that pairs each
 * input with both results, and that a text with nothing to change keeps its buffer. The code page
 * matters because a CP932 lead byte claims the byte after it, even a CR or LF.
 */
#include "line_breaks.h"

#include <gtest/gtest.h>

namespace porlak {
namespace {

struct Case {
    const char* name;
    std::string in;
    std::string cp932;
    std::string single_byte;
};

TEST(LineBreaks, NormaliseToCrLf)
{
    // The two result columns differ where a lead byte stands before a break: 0x81 0x0A is one pair
    // in CP932 and stays, but gains a CR when bytes are single.
    const Case cases[] = {
        {"empty", "", "", ""},
        {"no breaks", "abc", "abc", "abc"},
        {"CR LF stays", "a\r\nb\r\n", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"LF only", "a\nb\n", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"CR only", "a\rb\r", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"CR CR LF is two breaks", "\r\r\n", "\r\n\r\n", "\r\n\r\n"},
        {"LF CR is two breaks", "\n\r", "\r\n\r\n", "\r\n\r\n"},
        {"no break added at the end", "a\nb", "a\r\nb", "a\r\nb"},
        {"lead byte takes the LF after it", "\x81\n", "\x81\n", "\x81\r\n"},
        {"lead byte takes the CR after it", "\x9F\rx\n", "\x9F\rx\r\n", "\x9F\r\nx\r\n"},
        {"lead byte pairs chain", "\x81\x81\n", "\x81\x81\r\n", "\x81\x81\r\n"},
        {"lead byte at the end", "a\n\xE0", "a\r\n\xE0", "a\r\n\xE0"},
        {"non-lead high bytes are single", "\xA0\n\xFD\r", "\xA0\r\n\xFD\r\n", "\xA0\r\n\xFD\r\n"},
        {"NUL is a plain byte", std::string("\0\n", 2), std::string("\0\r\n", 3), std::string("\0\r\n", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalise_line_breaks(c.in, CodePage::cp932()), c.cp932) << c.name;
        EXPECT_EQ(normalise_line_breaks(c.in, CodePage::single_byte()), c.single_byte) << c.name;
    }
}

TEST(LineBreaks, TextNeedingNoChangeIsNotCopied)
{
    std::string text(1 << 20, 'a');
    // The pair 0x81 0x0A stays unchanged only if the default code page is CP932; otherwise the
    // text would have to grow.
    text += "\r\n\x81\n";
    const char* before = text.data();
    std::string out = normalise_line_breaks(std::move(text));
    EXPECT_EQ(out.data(), before);
}

}  // namespace
}  // namespace porlak
