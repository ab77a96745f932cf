#include "memo_text.h"

#include "codec/cp932.h"
#include "cp932_samples.h"
#include "failure_reason.h"
#include "pieces_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// A file larger than the memo takes would not load again; a save counts the bytes it
// would write against the same capacity, here a small one.
TEST(MemoText, TextLargerThanALoadTakesFailsBeforeWriting)
{
    constexpr std::uintmax_t kCapacity = std::uintmax_t(1) << 20;
    TempFolder folder;
    write_bytes(folder / "a.txt", "old");
    std::u16string text(std::size_t(kCapacity / 2), u'\u3042');
    EXPECT_EQ(testing::reason(save_memo_text(folder / "a.txt", text, nullptr, kCapacity)), "");
    EXPECT_EQ(read_bytes(folder / "a.txt").size(), kCapacity);
    text += u'a';
    EXPECT_EQ(testing::reason(save_memo_text(folder / "a.txt", text, nullptr, kCapacity)),
              "at 1048577 bytes the file would be larger than 1 MiB, the most porlak opens");
    EXPECT_EQ(read_bytes(folder / "a.txt").size(), kCapacity);
}

// A file over the capacity is refused by its size, before anything is read: a sparse one
// costs nothing.
TEST(MemoText, FileLargerThanTheCapacityIsRefusedNamingIt)
{
    TempFolder folder;
    write_bytes(folder / "big.txt", "");
    std::filesystem::resize_file(folder / "big.txt", kMemoCapacity + 1);
    Result<std::u16string> big = load_memo_text(folder / "big.txt");
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.failure().path, folder / "big.txt");
    EXPECT_EQ(big.failure().reason, "the file is larger than 1024 MiB, the most porlak opens");
}

// Lone line breaks grow to CR LF: a file within the capacity whose text is not does not
// load, as it could never be saved back; one whose text just fits loads.
TEST(MemoText, FileWhoseLineBreaksGrowPastTheCapacityDoesNotLoad)
{
    constexpr std::uintmax_t kCapacity = std::uintmax_t(1) << 20;
    constexpr std::size_t kHalf = std::size_t(kCapacity / 2);
    TempFolder folder;
    const struct {
        const char* name;
        std::string bytes;
        std::uintmax_t saved;
    } cases[] = {
        {"lone LF", std::string(kHalf, '\n'), kCapacity},
        {"one LF more", std::string(kHalf + 1, '\n'), kCapacity + 2},
        {"lone CR", std::string(kHalf + 1, '\r'), kCapacity + 2},
        {"CR LF", std::string(kCapacity - 2, 'a') + "\r\n", kCapacity},
        {"a byte of its own after a lead byte", "\x81\n" + std::string(kCapacity - 3, 'a') + "\n", kCapacity + 1},
        {"a byte of its own, nothing more", "\x81\n" + std::string(kCapacity - 2, 'a'), kCapacity},
    };
    for (const auto& c : cases) {
        write_bytes(folder / "a.txt", c.bytes);
        Result<std::u16string> loaded = load_memo_text(folder / "a.txt", nullptr, kCapacity);
        if (c.saved <= kCapacity)
            EXPECT_TRUE(loaded.ok()) << c.name;
        else
            EXPECT_EQ(loaded.ok() ? "" : loaded.failure().reason, "with its line breaks as CR LF the file would take " +
                                                                      std::to_string(c.saved) +
                                                                      " bytes, more than the 1 MiB porlak opens")
                << c.name;
    }
}

using Pieces = porlak::testing::PiecesText;

// A big text is encoded a chunk at a time as it is checked and again as it is written, on
// many threads. By each way a save writes (a new file, a file replaced, a file with a second
// name written in place over fewer or more old bytes) the file holds what encode writes for
// the whole text; a text that would not load back, even in its last chunk, fails before a
// byte of the file changes.
TEST(MemoText, BigTextIsWrittenAChunkAtATimeByEachWayOfSaving)
{
    TempFolder folder;
    std::u16string text;
    for (std::size_t n = 0; text.size() < (std::size_t(3) << 18); ++n)
        text += u"\u543E\u8F29\u306F\u732B ascii " + cp932::samples::mark(0x80) + u"\u2252\U000E01EF\uFF71\r\n" +
                std::u16string(n % 97, u'x') + u"\n";
    const std::string expected = cp932::encode(text).value();
    const Pieces pieces(text, 1000 + 7);
    const std::string shorter = "old", longer = std::string(expected.size() + 5000, 'z');
    write_bytes(folder / "replaced.txt", "old");
    ASSERT_EQ(testing::reason(save_memo_text(folder / "new.txt", pieces)), "");
    EXPECT_TRUE(read_bytes(folder / "new.txt") == expected);
    ASSERT_EQ(testing::reason(save_memo_text(folder / "replaced.txt", pieces)), "");
    EXPECT_TRUE(read_bytes(folder / "replaced.txt") == expected);
    for (const std::string& old : {shorter, longer}) {
        write_bytes(folder / "linked.txt", old);
        std::filesystem::remove(folder / "second name.txt");
        std::filesystem::create_hard_link(folder / "linked.txt", folder / "second name.txt");
        ASSERT_EQ(testing::reason(save_memo_text(folder / "linked.txt", pieces)), "") << old.size();
        EXPECT_TRUE(read_bytes(folder / "second name.txt") == expected) << old.size();
    }

    const Pieces refused(text + cp932::samples::mark(0x82) + u"O", 1000 + 7);
    for (const char* name : {"replaced.txt", "linked.txt"}) {
        EXPECT_EQ(testing::reason(save_memo_text(folder / name, refused)).find("the invalid byte 0x82 on line "), 0u)
            << name;
        EXPECT_TRUE(read_bytes(folder / name) == expected) << name;
    }
    EXPECT_NE(testing::reason(save_memo_text(folder / "not made.txt", refused)), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "not made.txt"));
}

TEST(MemoText, EmptyPathIsNoFileToSaveTo)
{
    Status status = save_memo_text("", u"Memo_main");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().reason, "No file to save to");
}

}  // namespace
}  // namespace porlak
