#include "window_fixture.h"

#include "directory_list_box.h"
#include "display_text.h"
#include "drive_combo_box.h"
#include "failure_reason.h"
#include "file_list_box.h"
#include "message_box_answerer.h"
#include "solid_icon_theme.h"

#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace porlak::testing {
namespace {

namespace fs = std::filesystem;

// Moves this thread, the one the window runs on, into a mount namespace of its own
// whose mounts reach no other process; false when the system doesn't allow it.
bool own_mount_namespace()
{
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

constexpr const char* kNoMounts = "no permission to mount here (needs root and a mount namespace of its own)";

class DriveBoxTest : public WindowFixture {
protected:
    int driveRow(const fs::path& folder) const
    {
        const auto& drives = window_->DriveComboBox->drives();
        for (std::size_t row = 0; row < drives.size(); ++row)
            if (drives[row].folder == folder)
                return int(row);
        return -1;
    }

    // Lets the event loop run until the drive is listed or not, as wanted.
    bool waitForDrive(const fs::path& folder, bool listed) const
    {
        for (int i = 0; i < 500 && (driveRow(folder) >= 0) != listed; ++i)
            QTest::qWait(10);
        return (driveRow(folder) >= 0) == listed;
    }
};

TEST_F(DriveBoxTest, OffersHomeThenRootEachByNameWithItsPathAsTooltip)
{
    start();
    auto* box = window_->DriveComboBox;
    const UserAccount user = current_user();
    ASSERT_GE(box->count(), 2);
    EXPECT_EQ(box->drives()[0], (Drive{user.home, "Home", DriveKind::home}));
    EXPECT_EQ(box->drives()[1], (Drive{"/", "File System", DriveKind::root}));
    EXPECT_EQ(box->itemText(0), "Home");
    EXPECT_EQ(box->itemData(0, Qt::ToolTipRole).toString(), display_path(user.home));
    EXPECT_EQ(box->itemText(1), "File System");
    EXPECT_EQ(box->itemData(1, Qt::ToolTipRole).toString(), "/");
    EXPECT_FALSE(box->itemIcon(0).isNull());
    EXPECT_EQ(box->toolTip(), display_path(box->drives()[std::size_t(box->currentIndex())].folder));
}

TEST_F(DriveBoxTest, ChangedDrivesKeepTheirFoldersAndTheShownOneWithoutRaisingAnything)
{
    for (const char* folder : {"a/deep", "b", "c"})
        fs::create_directories(temp_ / folder);
    start();
    auto* box = window_->DriveComboBox;
    box->setDrives(drives_at({"/", temp_ / "a", temp_ / "b"}), temp_.path());
    doubleClickFolder("a");
    doubleClickFolder("deep");
    ASSERT_EQ(box->currentIndex(), 1);
    ASSERT_EQ(box->driveFolder(1), temp_ / "a" / "deep");
    QSignalSpy picks(box, &QComboBox::activated);
    QSignalSpy changes(window_->FileListBox, &FileListBox::changed);

    // b goes, c comes, and one that comes before the shown drive moves it down a row.
    box->updateDrives(drives_at({"/", temp_ / "a", temp_ / "c"}));
    EXPECT_EQ(box->drives(), drives_at({"/", temp_ / "a", temp_ / "c"}));
    EXPECT_EQ(box->itemText(2), "c");
    EXPECT_EQ(box->driveFolder(2), temp_ / "c");
    box->updateDrives(drives_at({"/", temp_ / "b", temp_ / "a", temp_ / "c"}));
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(box->driveFolder(2), temp_ / "a" / "deep");
    EXPECT_EQ(box->driveFolder(1), temp_ / "b");
    EXPECT_EQ(box->toolTip(), display_path(temp_ / "a"));

    // A drive whose name changes keeps its folder.
    auto renamed = drives_at({"/", temp_ / "b", temp_ / "a", temp_ / "c"});
    renamed[2].name = "STICK";
    renamed[2].kind = DriveKind::removable;
    box->updateDrives(renamed);
    EXPECT_EQ(box->itemText(2), "STICK");
    EXPECT_EQ(box->driveFolder(2), temp_ / "a" / "deep");

    // The shown drive goes: the box shows the drive holding the folder list's folder,
    // and the lists stay where they were.
    box->updateDrives(drives_at({"/", temp_ / "c"}));
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->driveFolder(0), temp_.path());
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_ / "a" / "deep");
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(DriveBoxTest, EachKindOfDriveShowsAGlyphOfItsOwn)
{
    // Whether the desktop's icon theme has drive glyphs or not (a bare window manager's
    // has none), no two kinds look the same.
    start();
    auto* box = window_->DriveComboBox;
    const std::vector<Drive> drives = {{temp_.path(), "Home", DriveKind::home},
                                       {"/", "File System", DriveKind::root},
                                       {temp_ / "s", "STICK", DriveKind::removable},
                                       {temp_ / "d", "DISC", DriveKind::optical},
                                       {temp_ / "n", "share", DriveKind::network}};
    box->setDrives(drives, temp_.path());
    std::vector<QImage> glyphs;
    for (int row = 0; row < box->count(); ++row) {
        glyphs.push_back(box->itemIcon(row).pixmap(QSize(16, 16), 1.0).toImage());
        ASSERT_FALSE(glyphs.back().isNull()) << "row " << row;
    }
    for (std::size_t a = 0; a < glyphs.size(); ++a)
        for (std::size_t b = a + 1; b < glyphs.size(); ++b)
            EXPECT_NE(glyphs[a], glyphs[b]) << drives[a].name << " and " << drives[b].name << " look the same";
}

TEST_F(DriveBoxTest, GlyphsComeFromTheDesktopsThemeButNotFromTheFallbackOne)
{
    // A theme whose drive glyph is all red, first as the desktop's theme, then as the
    // theme Qt falls back on, where porlak's own glyph shows instead.
    const SolidIconTheme theme(temp_ / "icons", {{"devices", "drive-harddisk", Qt::red}});
    const auto glyph = [&] {
        DriveComboBox box(nullptr);
        box.setDrives({{temp_.path(), "disk", DriveKind::fixed}}, temp_.path());
        return SolidIconTheme::drawing(box.itemIcon(0));
    };
    theme.makeDesktopTheme();
    EXPECT_EQ(glyph(), SolidIconTheme::filled(Qt::red));
    theme.makeFallbackTheme();
    const QImage fallen_back = glyph();
    EXPECT_NE(fallen_back, SolidIconTheme::filled(Qt::red));
    EXPECT_FALSE(fallen_back.isNull());
}

TEST_F(DriveBoxTest, ListsLeaveAGoneDriveForTheNearestFolderAboveIt)
{
    // Drives and folders under each case's own folder ("" is that folder), but for "/".
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::string lists_in;
        std::vector<std::string> after;
        std::string removed;  // before the drives change
        std::string lands_in;
        std::string shown_drive;
    };
    // clang-format off
    const Case cases[] = {
        {"its parent",              {"/", "stick"},                "stick/sub",       {"/"},          "",    "",          "/"},
        {"a parent that went too",  {"/", "bay/stick"},            "bay/stick/sub",   {"/"},          "bay", "",          "/"},
        {"an outer drive gone too", {"/", "outer", "outer/inner"}, "outer/inner/sub", {"/"},          "",    "",          "/"},
        {"an outer drive left",     {"/", "outer", "outer/inner"}, "outer/inner/sub", {"/", "outer"}, "",    "outer",     "outer"},
        {"another drive gone",      {"/", "stick", "other"},       "stick/sub",       {"/", "stick"}, "",    "stick/sub", "stick"},
    };
    // clang-format on
    start();
    auto* box = window_->DriveComboBox;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const fs::path base = temp_ / std::to_string(i);
        const auto at = [&](const std::string& name) {
            return name == "/" ? fs::path("/") : name.empty() ? base : base / name;
        };
        const auto drives = [&](const std::vector<std::string>& names) {
            std::vector<fs::path> folders;
            for (const std::string& name : names)
                folders.push_back(at(name));
            return drives_at(folders);
        };
        const bool moves = c.lands_in != c.lists_in;
        fs::create_directories(at(c.lists_in));
        write_bytes(at(c.lists_in) / "notes.txt", "on the drive");
        if (moves)
            write_bytes(at(c.lands_in) / "here.txt", "above it");
        box->setDrives(drives(c.before), base);
        ASSERT_EQ(reason(window_->DirectoryListBox->setDirectory(at(c.lists_in))), "");
        QSignalSpy changes(window_->FileListBox, &FileListBox::changed);
        MessageBoxAnswerer answerer;
        if (!c.removed.empty())
            fs::remove_all(at(c.removed));

        box->followMounts(drives(c.after));
        EXPECT_EQ(window_->DirectoryListBox->directory(), at(c.lands_in));
        EXPECT_EQ(window_->FileListBox->directory(), at(c.lands_in));
        EXPECT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{moves ? "here.txt" : "notes.txt"}));
        // Read and raised as after every folder change, and only then.
        EXPECT_EQ(changes.count(), moves ? 1 : 0);
        ASSERT_GE(box->currentIndex(), 0);
        EXPECT_EQ(box->drives()[std::size_t(box->currentIndex())].folder, at(c.shown_drive));
        EXPECT_EQ(box->driveFolder(box->currentIndex()), at(c.lands_in));
        EXPECT_TRUE(answerer.boxes().empty());
    }
}

TEST_F(DriveBoxTest, FollowsMountsAndUnmountsWhileRunning)
{
    if (!own_mount_namespace())
        GTEST_SKIP() << kNoMounts;
    const fs::path device = temp_ / "device";
    const fs::path stick = temp_ / "stick";
    fs::create_directory(device);
    write_bytes(device / "notes.txt", "on the stick");
    fs::create_directory(stick);
    start();
    auto* box = window_->DriveComboBox;
    ASSERT_EQ(driveRow(stick), -1);

    ASSERT_EQ(::mount(device.c_str(), stick.c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_TRUE(waitForDrive(stick, true)) << "the new mount never showed";
    const int row = driveRow(stick);
    EXPECT_EQ(box->itemText(row), "stick");
    EXPECT_EQ(box->itemData(row, Qt::ToolTipRole).toString(), display_path(stick));

    box->setCurrentIndex(row);
    emit box->activated(row);
    EXPECT_EQ(window_->DirectoryListBox->directory(), stick);
    EXPECT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{"notes.txt"}));

    // Unmounted and its folder removed, as desktops do with removable media: the lists
    // leave it.
    ASSERT_EQ(::umount(stick.c_str()), 0);
    fs::remove(stick);
    ASSERT_TRUE(waitForDrive(stick, false)) << "the unmounted drive stayed";
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_.path());
}

// A tmpfs at the folder, its source named like a device's, as a stick's is, so the
// drive box lists it. Detached at the end, should the test not get that far.
class TmpfsMount {
public:
    explicit TmpfsMount(const fs::path& point) : point_(point)
    {
        fs::create_directories(point);
        mounted_ = ::mount("/dev/porlak-test", point.c_str(), "tmpfs", 0, nullptr) == 0;
    }
    ~TmpfsMount() { detach(); }
    bool mounted() const { return mounted_; }
    // Gone at once, open or not, as a pulled stick or a dropped sshfs share is.
    bool detach()
    {
        const bool detached = mounted_ && ::umount2(point_.c_str(), MNT_DETACH) == 0;
        mounted_ = false;
        return detached;
    }

private:
    fs::path point_;
    bool mounted_ = false;
};

TEST_F(DriveBoxTest, UnmountedDriveTakesTheListsToTheFolderAboveIt)
{
    if (!own_mount_namespace())
        GTEST_SKIP() << kNoMounts;
    write_bytes(temp_ / "here.txt", "beside the sticks");
    TmpfsMount stick(temp_ / "stick");
    TmpfsMount other(temp_ / "other");
    ASSERT_TRUE(stick.mounted() && other.mounted());
    fs::create_directory(temp_ / "stick" / "sub");
    write_bytes(temp_ / "stick" / "sub" / "notes.txt", "on the stick");
    start();
    auto* box = window_->DriveComboBox;
    const Drive start_drive = box->drives()[std::size_t(box->currentIndex())];
    const int row = driveRow(temp_ / "stick");
    ASSERT_GE(row, 0);
    box->setCurrentIndex(row);
    emit box->activated(row);
    doubleClickFolder("sub");
    ASSERT_EQ(window_->DirectoryListBox->directory(), temp_ / "stick" / "sub");
    ASSERT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{"notes.txt"}));
    QSignalSpy changes(window_->FileListBox, &FileListBox::changed);
    MessageBoxAnswerer answerer;

    ASSERT_TRUE(other.detach());
    ASSERT_TRUE(waitForDrive(temp_ / "other", false)) << "the unmounted drive stayed";
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_ / "stick" / "sub");
    EXPECT_EQ(box->currentIndex(), driveRow(temp_ / "stick"));
    EXPECT_EQ(changes.count(), 0);

    ASSERT_TRUE(stick.detach());
    ASSERT_TRUE(waitForDrive(temp_ / "stick", false)) << "the unmounted drive stayed";
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_.path());
    EXPECT_EQ(window_->FileListBox->directory(), temp_.path());
    EXPECT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{"here.txt"}));
    EXPECT_EQ(changes.count(), 1);
    ASSERT_GE(box->currentIndex(), 0);
    EXPECT_EQ(box->drives()[std::size_t(box->currentIndex())], start_drive);
    EXPECT_EQ(box->toolTip(), display_path(start_drive.folder));
    EXPECT_TRUE(answerer.boxes().empty());
}

// A FUSE file system whose server never answers: every look at it waits, as on a
// network share whose server went away, until the connection is closed.
class HungMount {
public:
    explicit HungMount(const fs::path& point) : point_(point)
    {
        fs::create_directory(point);
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        const std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        mounted_ = fd_ >= 0 && ::mount("hung", point.c_str(), "fuse.hung", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~HungMount()
    {
        release();
        if (mounted_)
            ::umount2(point_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Ends the wait of whatever looks at it.
    void release()
    {
        const std::lock_guard lock(mutex_);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    fs::path point_;
    std::mutex mutex_;
    int fd_ = -1;
    bool mounted_ = false;
};

TEST_F(DriveBoxTest, StartsWithoutWaitingOnAMountThatHangs)
{
    if (!own_mount_namespace())
        GTEST_SKIP() << kNoMounts;
    HungMount hung(temp_ / "hung");
    if (!hung.mounted())
        GTEST_SKIP() << "no FUSE here to make a mount that hangs";

    // Should the start wait on the mount, this releases it after a while, and the
    // test fails rather than hangs.
    std::mutex mutex;
    std::condition_variable started;
    bool done = false;
    bool released = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!started.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            released = true;
            hung.release();
        }
    });
    start();
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    started.notify_one();
    watchdog.join();
    EXPECT_FALSE(released) << "the start waited on a mount";
    // Listed all the same: it is entered only when picked.
    EXPECT_GE(driveRow(temp_ / "hung"), 0);
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_.path());
}

}  // namespace
}  // namespace porlak::testing
