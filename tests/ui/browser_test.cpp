/*
 * Drives the window's drive box, folder list and file list with simulated clicks and keys, and
 * checks what each shows. Control runs from drive to folder to files to memo: picking a drive
 * moves the folder list, opening a folder refills the file list, and selecting a file loads it
 * into the memo. The folder list also works backwards on the drive box, which follows it onto
 * another drive. The tests lay out a temporary folder first, since the window lists it once
 * start() has run, and many of them count the file list's changed signal to prove that nothing
 * extra happened.
 */
#include "window_fixture.h"

#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "message_box_answerer.h"
#include "solid_icon_theme.h"
#include "text_memo.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <algorithm>

namespace porlak::testing {
namespace {

namespace fs = std::filesystem;

// Four files the list should offer stand beside entries it must leave out: another extension, a
// hidden file and two folders.
class BrowserTest : public WindowFixture {
protected:
    void SetUp() override
    {
        write_bytes(temp_ / "a.txt", "first");
        write_bytes(temp_ / "b.TXT", "second");
        write_bytes(temp_ / "c.htm", "<p>third</p>");
        write_bytes(temp_ / "d.rtf", "{\\rtf fourth}");
        write_bytes(temp_ / "notes.md", "not offered");
        write_bytes(temp_ / ".hidden.txt", "not offered");
        // A folder whose name looks like a text file: it must show up among the folders and not
        // among the files.
        fs::create_directory(temp_ / "folder.txt");
        fs::create_directory(temp_ / "sub");
        write_bytes(temp_ / "sub" / "inner.txt", "inner");
        start();
        // The spy needs the window that start() makes, so it comes last, and the counts in the
        // tests begin at zero after whatever start() itself raised.
        changes_ = std::make_unique<QSignalSpy>(window_->FileListBox, &FileListBox::changed);
    }

    std::unique_ptr<QSignalSpy> changes_;
};

TEST_F(BrowserTest, OffersMatchingPlainFilesOnlySortedByName)
{
    // The capital extension of b.TXT shows that matching ignores case.
    EXPECT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{"a.txt", "b.TXT", "c.htm", "d.rtf"}));
    EXPECT_FALSE(window_->FileListBox->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(BrowserTest, GlyphsComeFromTheDesktopsThemeButNotFromTheFallbackOne)
{
    // A theme whose glyphs are each of one colour, first as the desktop's theme, then as the
    // theme Qt falls back on, where porlak's own glyphs show instead, one for each kind of
    // entry.
    const SolidIconTheme theme(temp_ / "icons", {{"places", "folder-open", Qt::green},
                                                 {"places", "folder", Qt::red},
                                                 {"mimetypes", "text-x-generic", Qt::blue}});
    // Builds new lists on each call, so that their icons are fetched under the theme in force at
    // that moment. Setting the folder fills the linked file list as well, which gives it a row 0
    // to read.
    const auto glyphs = [&] {
        DirectoryListBox folders(nullptr);
        FileListBox files(nullptr);
        folders.setFileList(&files);
        EXPECT_TRUE(folders.setDirectory(temp_.path()).ok());
        const auto drawing = [](const QListView& list, int row) {
            return SolidIconTheme::drawing(qvariant_cast<QIcon>(list.model()->index(row, 0).data(Qt::DecorationRole)));
        };
        // The current row is the open folder and the row after it its first subfolder, so the
        // three drawings are open folder, closed folder and text file, in the order of the colours
        // expected below.
        const int shown = folders.currentIndex().row();
        return std::vector<QImage>{drawing(folders, shown), drawing(folders, shown + 1), drawing(files, 0)};
    };
    theme.makeDesktopTheme();
    EXPECT_EQ(glyphs(), (std::vector<QImage>{SolidIconTheme::filled(Qt::green), SolidIconTheme::filled(Qt::red),
                                             SolidIconTheme::filled(Qt::blue)}));
    theme.makeFallbackTheme();
    const std::vector<QImage> own = glyphs();
    for (const QColor colour : {Qt::green, Qt::red, Qt::blue})
        EXPECT_EQ(std::count(own.begin(), own.end(), SolidIconTheme::filled(colour)), 0);
    // Finding none of the theme's colours would also hold for an absent icon, so the drawings must
    // exist and differ from one another too.
    EXPECT_FALSE(own[0].isNull());
    EXPECT_NE(own[0], own[1]);
    EXPECT_NE(own[1], own[2]);
    EXPECT_NE(own[0], own[2]);
}

TEST_F(BrowserTest, ChangeComesWhenTheSelectionMovesToAnotherEntryOnly)
{
    clickFile("a.txt");
    EXPECT_EQ(changes_->count(), 1);
    EXPECT_EQ(memoText(), u"first");

    // Clicking the selected entry, with or without Ctrl, and empty space below the
    // entries change nothing.
    write_bytes(temp_ / "a.txt", "changed on disk");
    // The file on disk now differs from the memo, so a reload would show in the text. Ctrl+click
    // is tried as well because a Qt list can take it as a request to deselect.
    clickFile("a.txt");
    clickFile("a.txt", Qt::ControlModifier);
    // Three pixels above the bottom edge is past the last row only while the entries don't fill
    // the list; many more files in SetUp would turn this into a click on an entry.
    QTest::mouseClick(window_->FileListBox->viewport(), Qt::LeftButton, {},
                      QPoint(20, window_->FileListBox->viewport()->height() - 3));
    EXPECT_EQ(changes_->count(), 1);
    EXPECT_EQ(window_->FileListBox->FileName(), temp_ / "a.txt");
    EXPECT_EQ(memoText(), u"first");

    clickFile("c.htm");
    EXPECT_EQ(changes_->count(), 2);
    EXPECT_EQ(memoText(), u"<p>third</p>");
    EXPECT_EQ(window_->document().current_file(), temp_ / "c.htm");
}

TEST_F(BrowserTest, KeyboardMovesRaiseChangeButTheFocusAloneDoesNot)
{
    QTest::keyClick(window_->DriveComboBox, Qt::Key_Tab);
    QTest::keyClick(window_->DirectoryListBox, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window_->FileListBox);
    EXPECT_EQ(changes_->count(), 0);
    EXPECT_TRUE(window_->FileListBox->FileName().empty());

    // With nothing selected yet, the first Down picks row 0, a.txt, rather than stepping past it;
    // the second one reaches b.TXT.
    QTest::keyClick(window_->FileListBox, Qt::Key_Down);
    EXPECT_EQ(changes_->count(), 1);
    EXPECT_EQ(window_->FileListBox->FileName(), temp_ / "a.txt");
    QTest::keyClick(window_->FileListBox, Qt::Key_Down);
    EXPECT_EQ(changes_->count(), 2);
    EXPECT_EQ(memoText(), u"second");
    // Ctrl+Space toggles the current entry in Qt's lists; here the selection has to survive it.
    QTest::keyClick(window_->FileListBox, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(window_->FileListBox->FileName(), temp_ / "b.TXT");
    EXPECT_EQ(changes_->count(), 2);
}

TEST_F(BrowserTest, ClickInFolderListOnlySelectsDoubleClickOrEnterOpens)
{
    auto* folders = window_->DirectoryListBox;
    const QRect sub = folders->visualRect(folders->model()->index(folderRow("sub"), 0));
    QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, sub.center());
    EXPECT_EQ(folders->directory(), temp_.path());
    EXPECT_EQ(changes_->count(), 0);

    // Return acts on the row the click above selected, so this step depends on that one.
    QTest::keyClick(folders, Qt::Key_Return);
    EXPECT_EQ(folders->directory(), temp_ / "sub");
    EXPECT_EQ(window_->FileListBox->directory(), temp_ / "sub");
    EXPECT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{"inner.txt"}));
    // Opening a folder raises changed once, even though no file was selected before or after it.
    EXPECT_EQ(changes_->count(), 1);
    EXPECT_TRUE(window_->FileListBox->selectedRow() == -1);

    // The way back up: the parent is listed above the folder, one step less indented.
    const int parent_row = folders->currentRow() - 1;
    EXPECT_EQ(folders->entryPath(parent_row), temp_.path());
    const QRect parent = folders->visualRect(folders->model()->index(parent_row, 0));
    QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, parent.center());
    EXPECT_EQ(folders->directory(), temp_.path());
    EXPECT_EQ(changes_->count(), 2);
}

TEST_F(BrowserTest, FolderListShowsRootAncestorsFolderThenSubfolders)
{
    auto* folders = window_->DirectoryListBox;
    std::vector<fs::path> expected;
    fs::path walked;
    // Builds each ancestor from the path's parts: /tmp/x gives /, /tmp and /tmp/x.
    for (const auto& part : temp_.path()) {
        walked /= part;
        expected.push_back(walked);
    }
    expected.push_back(temp_ / "folder.txt");
    expected.push_back(temp_ / "sub");
    ASSERT_EQ(folders->count(), int(expected.size()));
    for (int row = 0; row < folders->count(); ++row) {
        EXPECT_EQ(folders->entryPath(row), expected[std::size_t(row)]);
        // This role holds the indent. For /tmp/x there are five rows, indented 0, 1, 2, 3 and 3:
        // one step deeper for each ancestor, then the same depth for both subfolders, hence the
        // cap at size - 2.
        EXPECT_EQ(folders->model()->index(row, 0).data(Qt::UserRole + 1).toInt(),
                  std::min(row, int(expected.size()) - 2))
            << row;
    }
    EXPECT_EQ(folders->model()->index(0, 0).data().toString(), "/");
    // The open folder comes just before the two subfolders: row 2 of the five in the example.
    // Another folder in SetUp would shift this and the cap above.
    EXPECT_EQ(folders->currentRow(), int(expected.size()) - 3);
}

TEST_F(BrowserTest, FolderThatCannotBeEnteredIsReportedAndNothingChanges)
{
    clickFile("a.txt");
    const int before = changes_->count();
    // The folder goes after the list was filled, so its row is still there to double-click. The
    // answerer must exist before that click, because the failure box opens during it.
    fs::remove_all(temp_ / "sub");
    MessageBoxAnswerer answerer({Answer::Ok});
    doubleClickFolder("sub");
    EXPECT_TRUE(is_one_failure_box(answerer.boxes(), {"sub"}));
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_.path());
    EXPECT_EQ(window_->FileListBox->FileName(), temp_ / "a.txt");
    EXPECT_EQ(changes_->count(), before);
}

TEST_F(BrowserTest, PickingADriveMovesToItsFolderAndFailureLeavesTheLists)
{
    auto* drives = window_->DriveComboBox;
    // The start folder lies under "/" but not under sub, so the first drive is current and
    // remembers the start folder instead of its own root. The third drive's folder was never
    // created, which makes picking it fail.
    drives->setDrives(drives_at({"/", temp_ / "sub", temp_ / "gone"}), temp_.path());
    ASSERT_EQ(drives->currentIndex(), 0);
    EXPECT_EQ(drives->driveFolder(0), temp_.path());
    EXPECT_EQ(drives->driveFolder(1), temp_ / "sub");

    QTest::keyClick(drives, Qt::Key_Down);
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_ / "sub");
    EXPECT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{"inner.txt"}));
    EXPECT_EQ(changes_->count(), 1);

    MessageBoxAnswerer answerer({Answer::Ok});
    QTest::keyClick(drives, Qt::Key_Down);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].icon, QMessageBox::Critical);
    // After the failure the box stays on the drive that was picked, while the folder list keeps
    // the last folder that opened.
    EXPECT_EQ(drives->currentIndex(), 2);
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_ / "sub");
    EXPECT_EQ(changes_->count(), 1);

    // Each drive kept its own folder: back on the first one, the start folder shows.
    QTest::keyClick(drives, Qt::Key_Home);
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_.path());
}

TEST_F(BrowserTest, DriveBoxFollowsTheFolderListOntoAnotherDrive)
{
    auto* drives = window_->DriveComboBox;
    drives->setDrives(drives_at({"/", temp_ / "sub"}), temp_.path());
    // Qt emits activated for a user's choice and not for an index set by code, so a count of zero
    // shows that the box followed the folder list without posing as a pick of its own.
    QSignalSpy picks(drives, &QComboBox::activated);
    doubleClickFolder("sub");
    // Both drives contain sub; the one rooted at sub itself wins over "/".
    EXPECT_EQ(drives->currentIndex(), 1);
    const int parent_row = window_->DirectoryListBox->currentRow() - 1;
    const QRect parent =
        window_->DirectoryListBox->visualRect(window_->DirectoryListBox->model()->index(parent_row, 0));
    QTest::mouseDClick(window_->DirectoryListBox->viewport(), Qt::LeftButton, {}, parent.center());
    EXPECT_EQ(drives->currentIndex(), 0);
    EXPECT_EQ(drives->driveFolder(0), temp_.path());
    EXPECT_EQ(picks.count(), 0);
}

// Names longer than the browser is wide, beside short ones; in both lists a long one
// comes last, which is the entry a list view of uniform entries measures all by.
class CutOffNames : public WindowFixture {
protected:
    void SetUp() override
    {
        write_bytes(temp_ / "a.txt", "short");
        write_bytes(temp_ / (long_name_ + ".txt"), "long");
        write_bytes(temp_ / ("zz " + long_name_ + ".txt"), "last");
        fs::create_directory(temp_ / "sub");
        fs::create_directory(temp_ / long_name_);
        fs::create_directory(temp_ / ("zz " + long_name_));
        start();
    }
    void TearDown() override { hideToolTip(); }

    // Qt hides a tooltip after a short delay, so this waits for it to go, for about a second at
    // most. The tooltip is shared by the whole application, and one left over would be read as the
    // next row's.
    static void hideToolTip()
    {
        QToolTip::hideText();
        for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
            QTest::qWait(10);
    }

    // The tooltip the list shows when the mouse rests on the row; empty for none.
    static QString toolTipAt(QListView* list, int row)
    {
        hideToolTip();
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        // Sent straight to the viewport, the event spares the test the hover delay. It carries the
        // point twice, in the viewport's coordinates to find the row and in the screen's to place
        // the tooltip.
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // The escapes are UTF-8, to be read with fromUtf8. A hex escape in C++ runs on over any hex
    // digits, so the space after the last one must stay: the "a" of "and" would otherwise become
    // part of it.
    const std::string long_name_ = "a name far too long for the browser, \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e and more";
};

TEST_F(CutOffNames, ShowWholeInATooltipWhileNamesThatFitHaveNone)
{
    const QString whole = QString::fromUtf8(long_name_);
    auto* files = window_->FileListBox;
    EXPECT_EQ(toolTipAt(files, fileRow("a.txt")), "");
    EXPECT_EQ(toolTipAt(files, fileRow(long_name_ + ".txt")), whole + ".txt");

    auto* folders = window_->DirectoryListBox;
    EXPECT_EQ(toolTipAt(folders, 0), "");  // the root
    EXPECT_EQ(toolTipAt(folders, folderRow("sub")), "");
    EXPECT_EQ(toolTipAt(folders, folderRow(long_name_)), whole);
}

TEST_F(CutOffNames, ListsNeverScrollSideways)
{
    // Confirms that a long name really is last in both lists, without which the checks below would
    // miss the case they are meant for.
    ASSERT_EQ(window_->FileListBox->entryNames().back(), "zz " + long_name_ + ".txt");
    ASSERT_EQ(window_->DirectoryListBox->entryPath(window_->DirectoryListBox->count() - 1),
              temp_ / ("zz " + long_name_));
    // The casts give both pointers one type, which the braced list needs.
    for (QListView* list :
         {static_cast<QListView*>(window_->FileListBox), static_cast<QListView*>(window_->DirectoryListBox)}) {
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        // A hidden scroll bar doesn't prove that the rows fit, so the right edge of each one is
        // measured against the viewport too.
        for (int row = 0; row < list->model()->rowCount(); ++row)
            EXPECT_LE(list->visualRect(list->model()->index(row, 0)).right(), list->viewport()->width()) << row;
    }
}

}  // namespace
}  // namespace porlak::testing
