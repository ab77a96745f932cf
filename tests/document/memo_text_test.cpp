#include "memo_text.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

namespace porlak {
namespace {

using testing::TempFolder;
using testing::read_bytes;
using testing::write_bytes;

// A file loaded and saved without edits comes back byte for byte but for line breaks.
TEST(MemoText, LoadThenSaveGivesTheBytesBack)
{
    TempFolder folder;
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\x82\xA0\x82\xA2\r\n", "\x82\xA0\x82\xA2\r\n"},
        {"LF\nonly\n", "LF\r\nonly\r\n"},
        {"CR\ronly", "CR\r\nonly"},
        {"\r\r\n", "\r\n\r\n"},
        {std::string("\0\x1A\x7F\x80\xA0\xFD\xFE\xFF", 8), std::string("\0\x1A\x7F\x80\xA0\xFD\xFE\xFF", 8)},
        {"\x81\n\x81\r\n\x85\x40\x87\x90\xED\x40\xFA\x54\xF0\x40\x82", "\x81\n\x81\r\r\n\x85\x40\x87\x90\xED\x40\xFA\x54\xF0\x40\x82"},
    };
    for (const auto& [bytes, saved] : cases) {
        write_bytes(folder / "a.txt", bytes);
        Result<std::u16string> text = load_memo_text(folder / "a.txt");
        ASSERT_TRUE(text);
        ASSERT_EQ(save_memo_text(folder / "b.txt", text.value()), std::nullopt);
        EXPECT_EQ(read_bytes(folder / "b.txt"), saved);
    }
}

TEST(MemoText, TextWithoutCodeFailsBeforeWriting)
{
    TempFolder folder;
    write_bytes(folder / "a.txt", "old");
    Status status = save_memo_text(folder / "a.txt", u"\u3042\n\u3044caf\u00E9");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->path, folder / "a.txt");
    EXPECT_EQ(status->reason, "\u201C\u00E9\u201D (U+00E9) on line 2 can't be written in Shift-JIS");
    EXPECT_EQ(read_bytes(folder / "a.txt"), "old");
}

TEST(MemoText, EmptyPathIsNoFileToSaveTo)
{
    Status status = save_memo_text("", u"Memo_main");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->reason, "No file to save to");
}

}  // namespace
}  // namespace porlak
