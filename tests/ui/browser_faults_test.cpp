#include "window_fixture.h"

#include "deep_folder.h"
#include "directory_list_box.h"
#include "failure_reason.h"
#include "file_list_box.h"
#include "message_box_answerer.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace porlak::testing {
namespace {

namespace fs = std::filesystem;

QString system_reason(int error)
{
    return QString::fromUtf8(std::strerror(error));
}

// While it lives, this thread's file-system calls are checked as user nobody's when
// the tests run as root (who may read and enter any folder). Only the calling thread
// changes, so the window's code runs as it is, in this process.
class FileAccessAsNobody {
public:
    FileAccessAsNobody()
    {
        if (::geteuid() == 0) {
            ::setfsgid(kNobody);
            ::setfsuid(kNobody);
        }
    }
    ~FileAccessAsNobody()
    {
        if (::geteuid() == 0) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    FileAccessAsNobody(const FileAccessAsNobody&) = delete;
    FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
};

// The browser shows temp/shown, which holds a.txt, b.txt and the folder sub; a.txt is
// loaded and touched, so any loss of the memo's text would show.
class ShownFolderFaults : public WindowFixture {
protected:
    void SetUp() override
    {
        fs::create_directory(shown_);
        write_bytes(shown_ / "a.txt", "first");
        write_bytes(shown_ / "b.txt", "second");
        fs::create_directory(shown_ / "sub");
        start(shown_);
        clickFile("a.txt");
        typeIntoMemo("edit ");
        changes_ = std::make_unique<QSignalSpy>(window_->FileListBox, &FileListBox::changed);
    }

    // What the user had before the fault, all still there; empty when so.
    std::string lost() const
    {
        std::string what;
        if (memoText() != u"edit first")
            what += "memo text; ";
        if (window_->document().current_file() != shown_ / "a.txt")
            what += "current file; ";
        if (!window_->document().modified())
            what += "modified; ";
        if (window_->DirectoryListBox->directory() != shown_)
            what += "folder list's folder; ";
        if (window_->FileListBox->entryNames() != std::vector<std::string>{"a.txt", "b.txt"})
            what += "file list entries; ";
        if (window_->FileListBox->FileName() != shown_ / "a.txt")
            what += "file list selection; ";
        return what;
    }

    // Selects the folder list's entry for the folder and presses Enter on it.
    void openFolderEntry(const fs::path& folder)
    {
        auto* list = window_->DirectoryListBox;
        for (int row = 0; row < list->count(); ++row)
            if (list->entryPath(row) == folder)
                list->setCurrentRow(row);
        ASSERT_EQ(list->entryPath(list->currentRow()), folder);
        QTest::keyClick(list, Qt::Key_Return);
    }

    const fs::path shown_ = temp_ / "shown";
    std::unique_ptr<QSignalSpy> changes_;
};

TEST_F(ShownFolderFaults, RemovedFolderFailsEveryReadCleanlyAndKeepsTheText)
{
    fs::remove_all(shown_);

    // Entering a subfolder: the default failure handler reports it, nothing moves.
    {
        MessageBoxAnswerer answerer({Answer::Ok});
        doubleClickFolder("sub");
        EXPECT_TRUE(is_one_failure_box(answerer.boxes(), {"sub", system_reason(ENOENT)}));
    }
    EXPECT_EQ(changes_->count(), 0);
    EXPECT_EQ(lost(), "");

    // Opening the shown folder's own entry reads nothing, since the folder is unchanged.
    {
        MessageBoxAnswerer answerer;
        openFolderEntry(shown_);
        EXPECT_TRUE(answerer.boxes().empty());
    }
    EXPECT_EQ(lost(), "");

    // Picking a file still listed: OK to the question, the save fails and is
    // reported, and nothing is loaded over the unsaved text.
    {
        MessageBoxAnswerer answerer({Answer::Ok, Answer::Ok});
        clickFile("b.txt");
        ASSERT_EQ(answerer.boxes().size(), 2u);
        EXPECT_EQ(answerer.boxes()[0].text, "save file?");
        EXPECT_EQ(answerer.boxes()[1].icon, QMessageBox::Critical);
        EXPECT_TRUE(answerer.boxes()[1].text.contains("a.txt")) << answerer.boxes()[1].text.toStdString();
    }
    EXPECT_EQ(memoText(), u"edit first");
    EXPECT_EQ(window_->document().current_file(), shown_ / "a.txt");
    EXPECT_TRUE(window_->document().modified());

    // The folder above still reads; the text stays in the memo after Cancel.
    {
        MessageBoxAnswerer answerer({Answer::Cancel});
        openFolderEntry(temp_.path());
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(answerer.boxes()[0].text, "save file?");
    }
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_.path());
    EXPECT_TRUE(window_->FileListBox->entryNames().empty());
    EXPECT_EQ(memoText(), u"edit first");
}

TEST_F(ShownFolderFaults, FolderClosedToTheUserFailsCleanly)
{
    ASSERT_EQ(::chmod(temp_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shown_.c_str(), 0000), 0);
    {
        const FileAccessAsNobody nobody;
        {
            MessageBoxAnswerer answerer({Answer::Ok});
            doubleClickFolder("sub");
            ASSERT_EQ(answerer.boxes().size(), 1u);
            EXPECT_TRUE(answerer.boxes()[0].text.contains(system_reason(EACCES)))
                << answerer.boxes()[0].text.toStdString();
        }
        EXPECT_EQ(lost(), "");
        // The question comes (the memo was touched); after Cancel the load fails
        // without a word and the memo keeps the text.
        {
            MessageBoxAnswerer answerer({Answer::Cancel});
            clickFile("b.txt");
            EXPECT_EQ(answerer.boxes().size(), 1u);
        }
        EXPECT_EQ(memoText(), u"edit first");
        EXPECT_EQ(window_->document().current_file(), shown_ / "a.txt");
        EXPECT_EQ(changes_->count(), 1);
        // The folder above reads as before.
        openFolderEntry(temp_.path());
        EXPECT_EQ(window_->DirectoryListBox->directory(), temp_.path());
    }
    ASSERT_EQ(::chmod(shown_.c_str(), 0755), 0);
}

// Names as the system allows them: not UTF-8, with line breaks, option-like, the
// longest an entry may have.
using OddNames = WindowFixture;

TEST_F(OddNames, ListOpenAndSaveBackByTheirBytes)
{
    const std::vector<std::string> names = {
        "\xff\xfe\x80.txt",     "two\nlines.txt", "-", "--help.txt", std::string(NAME_MAX - 4, 'n') + ".txt",
        "\x82\xa0\x82\xa2.txt",
    };
    std::vector<std::string> files;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool offered = names[i] != "-";  // no match for the mask
        write_bytes(temp_ / names[i], "text " + std::to_string(i));
        if (offered)
            files.push_back(names[i]);
    }
    fs::create_directory(temp_ / "dir\n\xff");
    write_bytes(temp_ / "dir\n\xff" / "inner.txt", "inner");
    start();
    std::vector<std::string> listed = window_->FileListBox->entryNames();
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = files;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(listed, expected);

    // Each pick loads the file; the edit goes back under the same bytes at the next pick.
    for (std::size_t i = 0; i < files.size(); ++i) {
        MessageBoxAnswerer answerer({Answer::Ok});
        clickFile(files[i]);
        EXPECT_EQ(answerer.boxes().size(), i == 0 ? 0u : 1u) << i;
        EXPECT_EQ(window_->document().current_file(), temp_ / files[i]);
        const std::size_t index = std::size_t(std::find(names.begin(), names.end(), files[i]) - names.begin());
        EXPECT_EQ(memoText(), u"text " + std::u16string(1, char16_t(u'0' + index)));
        typeIntoMemo("X");
    }
    for (std::size_t i = 0; i + 1 < files.size(); ++i)
        EXPECT_EQ(read_bytes(temp_ / files[i]).substr(0, 6), "Xtext ") << i;
    EXPECT_EQ(entry_count(temp_.path()), names.size() + 1);

    MessageBoxAnswerer answerer({Answer::Cancel});
    doubleClickFolder("dir\n\xff");
    EXPECT_EQ(window_->FileListBox->directory(), temp_ / "dir\n\xff");
    EXPECT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{"inner.txt"}));
}

// Folders near the system's path limit (PATH_MAX counts the closing NUL).
class DeepFolderFaults : public WindowFixture {
protected:
    ~DeepFolderFaults() override
    {
        window_.reset();
        remove_deep(temp_ / "deep");
    }
};

TEST_F(DeepFolderFaults, DeepFolderListsAndOpensAndWhatIsPastTheLimitFailsCleanly)
{
    fs::create_directory(temp_ / "deep");
    const fs::path deep = make_deep_folder(temp_ / "deep", PATH_MAX - 1 - 40);
    const std::string too_long(60, 'x');
    write_bytes(deep / "a.txt", "deep text");
    fs::create_directory(deep / "sub");
    const fs::path here = fs::current_path();
    fs::current_path(deep);  // by full path these names are past the limit
    write_bytes(too_long + ".txt", "beyond");
    ASSERT_EQ(::mkdir(too_long.c_str(), 0755), 0);
    fs::current_path(here);

    start();
    ASSERT_EQ(reason(window_->DirectoryListBox->setDirectory(deep)), "");
    EXPECT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{"a.txt", too_long + ".txt"}));

    clickFile("a.txt");
    EXPECT_EQ(memoText(), u"deep text");
    typeIntoMemo("saved ");
    {
        // The save goes through; the file whose path is too long doesn't load, silently.
        MessageBoxAnswerer answerer({Answer::Ok});
        clickFile(too_long + ".txt");
        EXPECT_EQ(answerer.boxes().size(), 1u);
    }
    EXPECT_EQ(read_bytes(deep / "a.txt"), "saved deep text");
    EXPECT_EQ(memoText(), u"saved deep text");
    EXPECT_EQ(window_->document().current_file(), deep / "a.txt");

    {
        MessageBoxAnswerer answerer({Answer::Ok});
        doubleClickFolder(too_long);
        ASSERT_EQ(answerer.boxes().size(), 1u);
        EXPECT_TRUE(answerer.boxes()[0].text.contains(system_reason(ENAMETOOLONG)))
            << answerer.boxes()[0].text.toStdString();
    }
    EXPECT_EQ(window_->DirectoryListBox->directory(), deep);

    doubleClickFolder("sub");
    EXPECT_EQ(window_->DirectoryListBox->directory(), deep / "sub");
    EXPECT_TRUE(window_->FileListBox->entryNames().empty());
}

TEST_F(DeepFolderFaults, StartInAFolderPastTheLimitFailsTheStartCleanly)
{
    fs::create_directory(temp_ / "deep");
    const fs::path deep = make_deep_folder(temp_ / "deep", PATH_MAX + 300);
    // The way down one name at a time: the whole path is too long for chdir.
    fs::current_path(temp_ / "deep");
    for (const auto& part : deep.lexically_relative(temp_ / "deep"))
        ASSERT_EQ(::chdir(part.c_str()), 0);

    Treadmain window;
    const Status started = window.startBrowsing();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.failure().reason.find(std::strerror(ENAMETOOLONG)), std::string::npos)
        << started.failure().reason;
    EXPECT_EQ(window.FileListBox->count(), 0);
    fs::current_path(temp_.path());
}

}  // namespace
}  // namespace porlak::testing
