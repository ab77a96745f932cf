/*
 * Checks list_folder against real entries in a temporary folder, and name_before, the order of its
 * names, on plain strings. Each fixture test starts with a fresh, empty folder, fills it as needed
 * and compares the listing or the failure it gets.
 */
#include "browse/folder_listing.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;

class FolderListingTest : public ::testing::Test {
protected:
    void make_file(const std::string& name) { testing::write_bytes(folder_ / name, "x"); }

    testing::TempFolder temp_;
    // Set from temp_, so it must stay declared after it.
    const fs::path folder_ = temp_.path();
};

TEST_F(FolderListingTest, SortsFilesAndFoldersApartAndLeavesOutTheRest)
{
    make_file("b.txt");
    make_file("A.TXT");
    make_file("c.htm");
    make_file(".hidden.txt");
    make_file("\x82\xa0.txt");  // a Shift-JIS name, not valid UTF-8
    fs::create_directory(folder_ / "sub");
    fs::create_directory(folder_ / "Docs");
    fs::create_directory(folder_ / ".config");
    // Links are judged by their target: link.txt lists as a file, link_dir as a folder, and the
    // dangling one not at all.
    fs::create_symlink("b.txt", folder_ / "link.txt");
    fs::create_symlink("sub", folder_ / "link_dir");
    fs::create_symlink("missing.txt", folder_ / "dangling.txt");
    // A pipe is neither file nor folder, so its .txt name doesn't get it listed.
    ASSERT_EQ(mkfifo((folder_ / "pipe.txt").c_str(), 0600), 0);

    const auto listing = list_folder(folder_);
    ASSERT_TRUE(listing.ok()) << listing.failure().reason;
    EXPECT_EQ(listing.value().files, (std::vector<std::string>{"A.TXT", "b.txt", "c.htm", "link.txt", "\x82\xa0.txt"}));
    EXPECT_EQ(listing.value().folders, (std::vector<std::string>{"Docs", "link_dir", "sub"}));
}

TEST_F(FolderListingTest, EmptyFolderListsNothing)
{
    const auto listing = list_folder(folder_);
    ASSERT_TRUE(listing.ok());
    EXPECT_TRUE(listing.value().files.empty());
    EXPECT_TRUE(listing.value().folders.empty());
}

TEST_F(FolderListingTest, FolderThatCannotBeOpenedFailsWithPathAndReason)
{
    make_file("plain.txt");
    // The reasons are the C library's English messages for ENOENT and ENOTDIR.
    const struct {
        fs::path folder;
        std::string reason;
    } cases[] = {
        {folder_ / "gone", "No such file or directory"},
        {folder_ / "plain.txt", "Not a directory"},
    };
    for (const auto& c : cases) {
        const auto listing = list_folder(c.folder);
        ASSERT_FALSE(listing.ok()) << c.folder;
        EXPECT_EQ(listing.failure().path, c.folder);
        EXPECT_EQ(listing.failure().reason, c.reason);
    }
}

TEST(NameOrder, FoldsAsciiCaseThenFallsBackToBytes)
{
    // "_a" before "a" shows that case folds to lower: '_' is 0x5F, below 'a' (0x61) but above 'A'
    // (0x41). Equal names give false, as std::sort requires of a comparison. Byte 0x82 comes after
    // "z" only when compared as unsigned.
    const struct {
        std::string a, b;
        bool before;
    } cases[] = {
        {"a.txt", "B.txt", true}, {"B.txt", "a.txt", false},
        {"ab", "abc", true},      {"ABC", "abc", true},  // equal without case: byte order decides
        {"abc", "ABC", false},    {"abc", "abc", false},
        {"z", "\x82\xa0", true},  // bytes above ASCII come after it
        {"_a", "a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_before(c.a, c.b), c.before) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace porlak
