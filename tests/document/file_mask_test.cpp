/*
 * Checks how FileMask cuts its text into patterns and decides whether a file name fits one of
 * them. The tests build a mask, then compare matches() with expected answers, mostly from tables.
 * Together they fix the rules: letter case is ignored, the whole name must fit, and a three-letter
 * extension also takes longer ones.
 */
#include "browse/file_mask.h"

#include <gtest/gtest.h>

namespace porlak {
namespace {

TEST(FileMask, SplitsAtSemicolons)
{
    EXPECT_EQ(FileMask(kTextFileMask).patterns(), (std::vector<std::string>{"*.txt", "*.rtf", "*.htm"}));
}

TEST(FileMask, MatchesTextFileNames)
{
    const FileMask mask(kTextFileMask);
    // Only the last extension counts: "a.html.bak" fails although ".html" stands inside it, and
    // "a.xhtml" fails because its extension doesn't begin with "htm".
    const std::pair<const char*, bool> cases[] = {
        // clang-format off
        {"a.txt", true},         {"README.TXT", true},  {"Page.Htm", true},   {"doc.rtf", true},
        {"a.b.txt", true},       {".txt", true},        {"\x83\x65\x83\x58\x83\x67.txt", true},
        {"a.txt.bak", false},    {"atxt", false},       {"a.tx", false},      {"a.text", false},
        {"", false},             {"txt", false},
        // A longer extension that begins with a pattern's three letters, in any case.
        {"a.html", true},        {"INDEX.HTML", true},  {"a.Txt2", true},     {"notes.txt~", true},
        {"doc.rtfd", true},      {"a.b.html", true},    {"a.htmlx", true},    {"a.txt\x82\xa0", true},
        {"a.ht", false},         {"a.xhtml", false},    {"a.html.bak", false}, {"a.h.tml", false},
        {"html", false},         {"a.hhtm", false},
        // clang-format on
    };
    for (auto [name, expected] : cases)
        EXPECT_EQ(mask.matches(name), expected) << name;
}

// In "a.tXtra" the letters "tXt" fit "t?t" and "ra" is the allowed extra. Extensions of two or
// four letters get no such extra, nor does "*htm", which has no dot.
TEST(FileMask, OnlyAThreeLetterExtensionTakesLongerOnes)
{
    const struct {
        const char* pattern;
        const char* name;
        bool expected;
    } cases[] = {
        // clang-format off
        {"*.t?t", "a.tXtra", true}, {"*.md", "a.mdx", false},  {"*.json", "a.jsonl", false},
        {"*.tx*", "a.txtx", true},  {"a.htm", "a.html", true}, {"a.htm", "b.html", false},
        {"*.*", "a.html", true},    {"*htm", "ahtml", false},
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileMask(c.pattern).matches(c.name), c.expected) << c.pattern << " " << c.name;
}

// For "abxcyd" the stars take "x" and "y". "bcd" fails because the question mark must use up the
// "b".
TEST(FileMask, QuestionMarkIsOneByteAndStarsBacktrack)
{
    const FileMask mask("?b*c*d;x?");
    EXPECT_TRUE(mask.matches("abcccd"));
    EXPECT_TRUE(mask.matches("abxcyd"));
    EXPECT_FALSE(mask.matches("bcd"));
    EXPECT_TRUE(mask.matches("xy"));
    EXPECT_FALSE(mask.matches("xyz"));
    EXPECT_FALSE(FileMask("").matches("a"));
}

}  // namespace
}  // namespace porlak
