#include "browse/folder_listing.h"
#include "memo_text.h"

#include "child_process.h"
#include "deep_folder.h"
#include "failure_reason.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace porlak {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::write_bytes;

// Names no shell or toolkit would pass on untouched: bytes that are not UTF-8, line
// breaks, option-like dashes, and the longest name a folder entry may have.
const std::vector<std::string> kOddNames = {
    "\xff\xfe\x80.txt",
    "\x82.txt",  // a Shift-JIS lead byte with no second byte
    "two\nlines.txt",   "cr\r.txt", "-", "--help.txt", "-rf .txt", std::string(NAME_MAX - 4, 'n') + ".txt",
};

TEST(OddNames, ListLoadAndSaveByTheirBytes)
{
    testing::TempFolder folder;
    for (std::size_t i = 0; i < kOddNames.size(); ++i)
        write_bytes(folder / kOddNames[i], "text " + std::to_string(i));
    fs::create_directory(folder / "dir\n\xff");
    write_bytes(folder / "dir\n\xff" / "inner.txt", "inner");

    const auto listing = list_folder(folder.path());
    ASSERT_TRUE(listing.ok()) << listing.failure().reason;
    std::vector<std::string> expected = kOddNames;
    std::sort(expected.begin(), expected.end(), name_before);
    EXPECT_EQ(listing.value().files, expected);
    EXPECT_EQ(listing.value().folders, (std::vector<std::string>{"dir\n\xff"}));
    const auto inner = list_folder(folder / "dir\n\xff");
    ASSERT_TRUE(inner.ok());
    EXPECT_EQ(inner.value().files, (std::vector<std::string>{"inner.txt"}));

    for (std::size_t i = 0; i < kOddNames.size(); ++i) {
        const fs::path path = folder / kOddNames[i];
        const auto text = load_memo_text(path);
        ASSERT_TRUE(text.ok()) << text.failure().reason;
        EXPECT_EQ(text.value(), u"text " + std::u16string(1, char16_t(u'0' + i)));
        ASSERT_EQ(testing::reason(save_memo_text(path, u"saved\n" + text.value())), "");
        EXPECT_EQ(read_bytes(path), "saved\r\ntext " + std::to_string(i));
    }
    // Nothing was saved under another name beside them.
    EXPECT_EQ(testing::entry_count(folder.path()), kOddNames.size() + 1);
}

// Paths close to the system's limit (PATH_MAX counts the closing NUL, so a path of
// PATH_MAX - 1 bytes is the longest that opens).
class DeepPaths : public ::testing::Test {
protected:
    ~DeepPaths() override { testing::remove_deep(temp_ / "deep"); }

    fs::path deep(std::size_t length)
    {
        fs::create_directory(temp_ / "deep");
        return testing::make_deep_folder(temp_ / "deep", length);
    }

    testing::TempFolder temp_;
};

TEST_F(DeepPaths, FilesJustUnderTheLimitListLoadAndSave)
{
    // The longest file path that opens, in a folder whose hidden neighbour names for
    // a save would not fit.
    const fs::path folder = deep(PATH_MAX - 1 - 6);
    const fs::path file = folder / "a.txt";
    ASSERT_EQ(file.native().size(), std::size_t(PATH_MAX - 1));
    write_bytes(file, "old\n");
    const auto listing = list_folder(folder);
    ASSERT_TRUE(listing.ok()) << listing.failure().reason;
    EXPECT_EQ(listing.value().files, (std::vector<std::string>{"a.txt"}));
    const auto text = load_memo_text(file);
    ASSERT_TRUE(text.ok()) << text.failure().reason;
    EXPECT_EQ(text.value(), u"old\n");

    EXPECT_EQ(testing::reason(save_memo_text(file, u"new\ntext")), "");
    EXPECT_EQ(read_bytes(file), "new\r\ntext");
    EXPECT_EQ(testing::entry_count(folder), 1u);
}

TEST_F(DeepPaths, EntriesPastTheLimitAreListedAndFailCleanlyByName)
{
    const fs::path folder = deep(PATH_MAX - 1 - 40);
    const std::string long_name(60, 'x');
    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0755), 0);
    // Made from inside the folder: by full path the names are too long.
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    write_bytes(long_name + ".txt", "beyond");
    ASSERT_EQ(::mkdir(long_name.c_str(), 0755), 0);
    fs::current_path(here);

    const auto listing = list_folder(folder);
    ASSERT_TRUE(listing.ok()) << listing.failure().reason;
    EXPECT_EQ(listing.value().files, (std::vector<std::string>{long_name + ".txt"}));
    EXPECT_EQ(listing.value().folders, (std::vector<std::string>{"sub", long_name}));
    EXPECT_TRUE(list_folder(folder / "sub").ok());

    const auto too_deep = list_folder(folder / long_name);
    ASSERT_FALSE(too_deep.ok());
    EXPECT_EQ(too_deep.failure().path, folder / long_name);
    EXPECT_EQ(too_deep.failure().reason, std::strerror(ENAMETOOLONG));
    const auto too_long = load_memo_text(folder / (long_name + ".txt"));
    ASSERT_FALSE(too_long.ok());
    EXPECT_EQ(too_long.failure().reason, std::strerror(ENAMETOOLONG));
    // A save opens the folder first and then the name in it, so only the folder's path
    // must fit.
    EXPECT_EQ(testing::reason(save_memo_text(folder / (long_name + ".txt"), u"saved")), "");
    fs::current_path(folder);
    EXPECT_EQ(read_bytes(long_name + ".txt"), "saved");
    fs::current_path(here);
}

// The folder a browser shows goes away or is closed to the user after it was listed.
TEST(ShownFolder, RemovedOrClosedFailsWithTheSystemsReason)
{
    testing::TempFolder temp;
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
    const struct {
        const char* name;
        bool removed;
        mode_t mode;
        int error;  // 0 when listing works
    } cases[] = {
        {"removed", true, 0755, ENOENT},
        {"closed", false, 0000, EACCES},
        {"search_only", false, 0111, EACCES},
        {"read_only", false, 0555, 0},
    };
    for (const auto& c : cases) {
        fs::create_directory(temp / c.name);
        write_bytes(temp / c.name / "a.txt", "a");
        if (c.removed)
            fs::remove_all(temp / c.name);
        else
            ASSERT_EQ(::chmod((temp / c.name).c_str(), c.mode), 0);
    }
    const std::string problem = testing::as_ordinary_user([&]() -> std::string {
        std::string problems;
        for (const auto& c : cases) {
            const auto listing = list_folder(temp / c.name);
            if (c.error == 0 && (!listing.ok() || listing.value().files != std::vector<std::string>{"a.txt"}))
                problems += std::string(c.name) + " did not list; ";
            if (c.error != 0 && (listing.ok() || listing.failure().reason != std::strerror(c.error) ||
                                 listing.failure().path != temp / c.name))
                problems += std::string(c.name) + " did not fail with " + std::strerror(c.error) + "; ";
        }
        return problems;
    });
    EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace porlak
