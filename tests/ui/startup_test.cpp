/*
 * Follows the main window from construction through its first show to closing, then checks how an
 * escaped exception becomes a message box. Tests on the fixture write their files before start(),
 * so that the browser finds them when it opens; those that build a bare Treadmain look at it
 * before it is shown. A MessageBoxAnswerer has to exist before the step that may bring up a modal
 * box, since that step doesn't return until the box is closed. The list of boxes it keeps is then
 * the evidence: empty where nothing may be asked, or holding the failure's text.
 */
#include "window_fixture.h"

#include "default_failure_handler.h"
#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "message_box_answerer.h"
#include "radio_group.h"
#include "text_memo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <new>
#include <stdexcept>

namespace porlak::testing {
namespace {

namespace fs = std::filesystem;

using StartupTest = WindowFixture;

TEST_F(StartupTest, ShowsMemoTextFirstItemBothBarsAndFocusOnDriveBox)
{
    // Written in the reverse of the order expected from the file list below, so the order of
    // creation can't pass for sorting.
    write_bytes(temp_ / "b.txt", "b");
    write_bytes(temp_ / "a.txt", "a");
    fs::create_directory(temp_ / "sub");
    start();

    EXPECT_EQ(window_->windowTitle(), "porlak");
    EXPECT_EQ(window_->size(), QSize(737, 460));
    EXPECT_EQ(memoText(), u"Memo_main");
    EXPECT_EQ(window_->RadioGroup->ItemIndex(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(window_->RadioGroup->item(i)->isChecked(), i == 0) << i;
    EXPECT_EQ(window_->Memo_main->scrollBars(), ssBoth);
    EXPECT_EQ(QApplication::focusWidget(), window_->DriveComboBox);
    EXPECT_FALSE(window_->document().modified());
    EXPECT_TRUE(window_->document().current_file().empty());

    // All three browser controls show the current folder; nothing is picked yet.
    EXPECT_EQ(window_->DirectoryListBox->directory(), temp_.path());
    EXPECT_EQ(window_->FileListBox->directory(), temp_.path());
    EXPECT_EQ(window_->FileListBox->entryNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(window_->FileListBox->selectedRow() == -1);
    EXPECT_TRUE(window_->FileListBox->FileName().empty());
    // The entry's folder is where the drive itself begins, while driveFolder() gives the folder
    // open on it, here the temporary one.
    const auto& drive = window_->DriveComboBox->drives()[std::size_t(window_->DriveComboBox->currentIndex())].folder;
    EXPECT_EQ(window_->DriveComboBox->driveFolder(window_->DriveComboBox->currentIndex()), temp_.path());
    // With position 0, rfind can match only at the start, so 0 means that the folder's path begins
    // with the drive's: "/tmp/x" lies on the drive "/".
    EXPECT_EQ(temp_.path().native().rfind(drive.native(), 0), 0u) << drive;

    EXPECT_FALSE(window_->Button_setup->isVisible());
    EXPECT_FALSE(window_->Button_open->isVisible());

    // With both bars a long line runs on in one row.
    window_->Memo_main->setMemoText(std::u16string(3000, u'\u3042'));
    // Full-width characters of 12 pixels make a line of about 36,000 pixels in a window 737 wide,
    // so a single row shows that nothing wraps.
    EXPECT_EQ(window_->Memo_main->rowCount(0), 1);
}

TEST_F(StartupTest, TypingAtStartGoesToTheDriveBoxAndClosingAsksNothing)
{
    start();
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    EXPECT_EQ(memoText(), u"Memo_main");
    EXPECT_FALSE(window_->document().modified());

    // Without answers given, the answerer would record and cancel any question, so an empty list
    // shows that none came up.
    MessageBoxAnswerer answerer;
    EXPECT_TRUE(window_->close());
    EXPECT_TRUE(answerer.boxes().empty());
}

TEST_F(StartupTest, PickingAFileRightAfterStartLoadsItWithoutAQuestion)
{
    // The bytes 82 A0 are one Shift-JIS character, and CR LF has to arrive in the memo as a single
    // line feed, so this covers decoding as well as loading.
    write_bytes(temp_ / "a.txt", "\x82\xa0\r\nline");
    start();
    MessageBoxAnswerer answerer;
    clickFile("a.txt");
    EXPECT_EQ(memoText(), u"あ\nline");
    EXPECT_EQ(window_->document().current_file(), temp_ / "a.txt");
    EXPECT_FALSE(window_->document().modified());
    EXPECT_TRUE(answerer.boxes().empty());
}

TEST_F(StartupTest, TabWalksDriveBoxFolderListFileListMemoSelectorAndMarksNothing)
{
    write_bytes(temp_ / "a.txt", "a");
    start();
    // The drive box has the focus after start(), so the first Tab already leads to the folder
    // list.
    const std::vector<QWidget*> order = {window_->DirectoryListBox, window_->FileListBox, window_->Memo_main};
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The focus lands on a button inside the group and not on the group itself, hence the look at
    // the parent.
    EXPECT_EQ(QApplication::focusWidget()->parentWidget(), window_->RadioGroup);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), window_->Memo_main);
    // Passing through the lists picked nothing and Tab in the memo is no key press.
    EXPECT_TRUE(window_->FileListBox->selectedRow() == -1);
    EXPECT_FALSE(window_->document().modified());
}

// The IPA fonts are among the packages the build installs.
TEST_F(StartupTest, WindowsFontNamesFallBackToTheIpaFonts)
{
    Treadmain window;
    // QFont::family() gives the name that was asked for, QFontInfo the font Qt matched to it. Both
    // are checked, as a name that isn't installed would differ only in the second.
    const QFontInfo window_font(window.font());
    const QFontInfo memo_font(window.Memo_main->font());
    // The Windows fonts are missing: the fonts asked for are their first stand-ins installed.
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("ＭＳ 明朝")));
    EXPECT_EQ(window.font().family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(window.Memo_main->font().family(), QStringLiteral("IPAMincho"));
    EXPECT_EQ(window_font.family(), "IPAPGothic");
    EXPECT_EQ(memo_font.family(), "IPAMincho");
    EXPECT_EQ(window_font.pixelSize(), 12);
    EXPECT_EQ(memo_font.pixelSize(), 12);
}

TEST_F(StartupTest, BeforeTheFirstShowNoItemIsSelectedAndTheMemoHasNoBars)
{
    // Built but never shown, unlike the window of start(), which by then has its first item
    // checked and both bars.
    Treadmain window;
    EXPECT_EQ(window.RadioGroup->ItemIndex(), -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(window.RadioGroup->item(i)->isChecked()) << i;
    EXPECT_EQ(window.Memo_main->scrollBars(), ssNone);
    EXPECT_EQ(window.Memo_main->memoText(), u"Memo_main");
}

TEST_F(StartupTest, CurrentFolderThatIsGoneFailsTheStart)
{
    const fs::path doomed = temp_ / "doomed";
    fs::create_directory(doomed);
    // Linux lets a folder be removed while it is the process's current one; asking for the current
    // path fails from then on. startBrowsing() must return that as a failed Status.
    fs::current_path(doomed);
    fs::remove(doomed);
    Treadmain window;
    const Status started = window.startBrowsing();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.failure().reason.find("current folder"), std::string::npos) << started.failure().reason;
}

TEST_F(StartupTest, CentresTheOuterWindowOnItsScreenNeverAboveOrLeftOfIt)
{
    start();
    const QRect screen = window_->screen()->availableGeometry();
    // The outer window is 4 pixels larger each way than its client area: 737 + 4 = 741 and 460 + 4
    // = 464. With 800 by 600 available, the first case lies (59 / 2, 136 / 2) = (29, 68) from the
    // corner. Twice the screen's size would centre at a negative offset, so the corner itself is
    // expected.
    const struct {
        QSize client;
        QPoint expected;
    } cases[] = {
        {{737, 460}, screen.topLeft() + QPoint((screen.width() - 741) / 2, (screen.height() - 464) / 2)},
        {screen.size() * 2, screen.topLeft()},
    };
    for (const auto& c : cases) {
        window_->resize(c.client);
        window_->centreOnScreen();
        EXPECT_EQ(window_->frameGeometry().topLeft(), c.expected) << c.client.width();
    }
}

TEST(ApplicationTitle, IsTheProgramNameCutAtTheFirstDotWithLaterLettersLowered)
{
    // For "/opt/PORLAK.bin" the folder goes, the first dot cuts the name to "PORLAK", and all but
    // its first letter are lowered: "Porlak". A name that begins with its dot leaves nothing.
    const struct {
        QString program, title;
    } cases[] = {
        {"/usr/bin/porlak", "porlak"},
        {"/opt/PORLAK.bin", "Porlak"},
        {"porlak.tar.gz", "porlak"},
        {"/x/pOrLaK2", "porlak2"},
        {"/x/.hidden", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(application_title_for(c.program), c.title) << c.program.toStdString();
}

// An object whose event handling fails, as a handler with a fault would.
class FailingObject : public QObject {
public:
    bool event(QEvent*) override { throw std::runtime_error("disk on fire"); }
};

TEST(DefaultFailureHandler, EscapedFailureShowsAStopBoxAndTheProgramRunsOn)
{
    MessageBoxAnswerer answerer({Answer::Ok});
    FailingObject failing;
    QEvent event(QEvent::User);
    // The exception must not come out of sendEvent(): the box is shown and answered within the
    // call, and the event then counts as not handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &event));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, application_title());
    EXPECT_EQ(answerer.boxes()[0].text, "disk on fire");
    EXPECT_EQ(answerer.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answerer.boxes()[0].buttons, QMessageBox::Ok);
}

// A window whose close handler fails, as one with a fault would.
class FailingClose : public QWidget {
protected:
    void closeEvent(QCloseEvent*) override { throw std::runtime_error("close on fire"); }
};

TEST(DefaultFailureHandler, AFailedCloseHandlerIsShownAndTheWindowStillCloses)
{
    MessageBoxAnswerer answerer({Answer::Ok, Answer::Ok});
    FailingClose window;
    window.show();
    // A close event starts out accepted, and the handler throws before it could ignore it, so the
    // close goes through.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, "close on fire");
    // Qt's close is not left half done: the window shows and closes again.
    window.show();
    EXPECT_TRUE(window.close());
    // The answerer keeps its boxes for its whole life, so the second close brings the count to 2,
    // which is also why it was given two answers.
    EXPECT_EQ(answerer.boxes().size(), 2u);
}

TEST(DefaultFailureHandler, AStepThatThrowsIsShownAndReportedAsUnfinished)
{
    // The text comes from what() where there is one; bad_alloc's is asked of the library because
    // its wording isn't fixed. The thrown int is no std::exception, so a general text has to stand
    // in.
    const struct {
        std::function<void()> step;
        bool finished;
        QString shown;
    } cases[] = {
        {[] {}, true, {}},
        {[] { throw std::runtime_error("disk on fire"); }, false, "disk on fire"},
        {[] { throw std::bad_alloc(); }, false, QString::fromUtf8(std::bad_alloc().what())},
        {[] { throw 42; }, false, "An unknown failure occurred."},
    };
    for (const auto& c : cases) {
        // A new answerer for each case starts the count at zero; the step that finishes leaves its
        // answer unused.
        MessageBoxAnswerer answerer({Answer::Ok});
        EXPECT_EQ(show_failures_of(c.step), c.finished) << c.shown.toStdString();
        ASSERT_EQ(answerer.boxes().size(), c.finished ? 0u : 1u) << c.shown.toStdString();
        if (!c.finished) {
            EXPECT_EQ(answerer.boxes()[0].text, c.shown);
        }
    }
}

}  // namespace
}  // namespace porlak::testing
