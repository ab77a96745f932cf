#include "memo_text.h"

#include "failure_reason.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace porlak {
namespace {

using testing::read_bytes;
using testing::TempFolder;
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
        {"\x81\n\x81\r\n\x85\x40\x87\x90\xED\x40\xFA\x54\xF0\x40\x82",
         "\x81\n\x81\r\r\n\x85\x40\x87\x90\xED\x40\xFA\x54\xF0\x40\x82"},
    };
    for (const auto& [bytes, saved] : cases) {
        write_bytes(folder / "a.txt", bytes);
        Result<std::u16string> text = load_memo_text(folder / "a.txt");
        ASSERT_TRUE(text.ok());
        ASSERT_EQ(testing::reason(save_memo_text(folder / "b.txt", text.value())), "");
        EXPECT_EQ(read_bytes(folder / "b.txt"), saved);
    }
}

TEST(MemoText, TextWithoutCodeFailsBeforeWriting)
{
    TempFolder folder;
    write_bytes(folder / "a.txt", "old");
    Status status = save_memo_text(folder / "a.txt", u"\u3042\n\u3044caf\u00E9");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().path, folder / "a.txt");
    EXPECT_EQ(status.failure().reason, "\u201C\u00E9\u201D (U+00E9) on line 2 can't be written in Shift-JIS");
    EXPECT_EQ(read_bytes(folder / "a.txt"), "old");
}

// Edits next to a byte that is no character, and marks pasted from elsewhere, would be
// written as bytes that load as other characters: the save fails and the file stays.
TEST(MemoText, TextThatWouldLoadAsOtherTextFailsBeforeWriting)
{
    TempFolder folder;
    struct Case {
        std::string file;
        std::size_t at, erase;  // in UTF-16 units; the mark for 0x82 takes three
        std::u16string insert;
        std::string reason;
    };
    const Case cases[] = {
        {"x\x82", 4, 0, u"abc",
         "the invalid byte 0x82 on line 1 would join the character \u201Ca\u201D (U+0061) after it"},
        {"\x82\x20\x4F", 3, 1, u"",
         "the invalid byte 0x82 on line 1 would join the character \u201CO\u201D (U+004F) after it"},
        {"ab", 1, 0, u"\uFFFD\uFE00", "U+FFFD U+FE00 on line 1 is no byte porlak read: 0x00 loads as U+0000"},
        {"ab", 1, 0, u"\uFFFD\uFE0F", "U+FFFD U+FE0F on line 1 is no byte porlak read: 0x0F loads as U+000F"},
    };
    for (const Case& c : cases) {
        write_bytes(folder / "a.txt", c.file);
        Result<std::u16string> text = load_memo_text(folder / "a.txt");
        ASSERT_TRUE(text.ok());
        std::u16string edited = text.value();
        edited.erase(c.at, c.erase);
        edited.insert(c.at, c.insert);
        EXPECT_EQ(testing::reason(save_memo_text(folder / "a.txt", edited)), c.reason);
        EXPECT_EQ(read_bytes(folder / "a.txt"), c.file);
    }
}

// A file larger than the memo takes would not load again.
TEST(MemoText, TextLargerThanALoadTakesFailsBeforeWriting)
{
    TempFolder folder;
    write_bytes(folder / "a.txt", "old");
    std::u16string text(std::size_t(kMemoCapacity / 2), u'\u3042');
    text += u'a';
    EXPECT_EQ(testing::reason(save_memo_text(folder / "a.txt", text)),
              "at 268435457 bytes the file would be larger than 256 MiB, the most porlak opens");
    EXPECT_EQ(read_bytes(folder / "a.txt"), "old");
}

// Lone line breaks grow to CR LF: a file within the capacity whose text is not does not
// load, as it could never be saved back; one whose text just fits loads.
TEST(MemoText, FileWhoseLineBreaksGrowPastTheCapacityDoesNotLoad)
{
    TempFolder folder;
    const std::size_t half = std::size_t(kMemoCapacity / 2);
    write_bytes(folder / "fits.txt", std::string(half, '\n'));
    Result<std::u16string> fits = load_memo_text(folder / "fits.txt");
    ASSERT_TRUE(fits.ok()) << fits.failure().reason;
    EXPECT_EQ(fits.value().size(), half);
    write_bytes(folder / "grows.txt", std::string(half + 1, '\n'));
    Result<std::u16string> grows = load_memo_text(folder / "grows.txt");
    ASSERT_FALSE(grows.ok());
    EXPECT_EQ(grows.failure().reason, std::strerror(EFBIG));
}

TEST(MemoText, EmptyPathIsNoFileToSaveTo)
{
    Status status = save_memo_text("", u"Memo_main");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().reason, "No file to save to");
}

}  // namespace
}  // namespace porlak
