#include "file_mask.h"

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
    const std::pair<const char*, bool> cases[] = {
        {"a.txt", true},         {"README.TXT", true},  {"Page.Htm", true},   {"doc.rtf", true},
        {"a.b.txt", true},       {".txt", true},        {"\x83\x65\x83\x58\x83\x67.txt", true},
        {"a.txt.bak", false},    {"atxt", false},       {"a.html", false},    {"a.tx", false},
        {"a.text", false},       {"", false},           {"txt", false},
    };
    for (auto [name, expected] : cases)
        EXPECT_EQ(mask.matches(name), expected) << name;
}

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
