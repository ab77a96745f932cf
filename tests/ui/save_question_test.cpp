/*
 * Drives a real window with clicks, keys and input-method events, and checks the files on disk,
 * the memo's text, the current file and the modified mark when a touched text meets a file switch,
 * a folder change or a close. The boxes are modal and answered inside the triggering call, so a
 * test sets up its MessageBoxAnswerer with the answers first, takes the step, and then reads the
 * recorded boxes. A save that works gives one box, the question; a save that fails gives two, the
 * question and then the failure report. Tests that need another starting point drop the window and
 * call start() again, while the files in the temporary folder stay as they were left.
 */
#include "window_fixture.h"

#include "default_failure_handler.h"
#include "directory_list_box.h"
#include "file_list_box.h"
#include "message_box_answerer.h"
#include "text_memo.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

namespace porlak::testing {
namespace {

namespace fs = std::filesystem;

// Names as old Shift-JIS archives bring them: not valid UTF-8.
const std::string kSjisFolder = "\x83\x65\x83\x58\x83\x67";  // テスト
// The escape \x7b ends at the dot because a dot is no hex digit. A letter from a to f there would
// be taken into the escape.
const std::string kSjisFile = "\x93\xfa\x96\x7b.txt";        // 日本.txt

// Starts each test with a.txt loaded and unmarked, so a question that comes up stems from what the
// test itself did.
class SaveQuestionTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // The line ends in CR LF on disk but in a single \n in the memo, so a correct save has to
        // turn it back.
        write_bytes(temp_ / "a.txt", "alpha\r\n");
        write_bytes(temp_ / "b.txt", "beta");
        fs::create_directory(temp_ / "sub");
        write_bytes(temp_ / "sub" / "c.txt", "gamma");
        fs::create_directory(temp_ / kSjisFolder);
        // These four bytes are あい in code page 932, as the last test reads them.
        write_bytes(temp_ / kSjisFolder / kSjisFile, "\x82\xa0\x82\xa2");
        start();
        clickFile("a.txt");
        // A fatal failure in SetUp keeps the test body from running, so no test works on a wrongly
        // loaded text.
        ASSERT_EQ(memoText(), u"alpha\n");
    }

    // Callers assert the number of boxes before they pass boxes()[0], since indexing an empty
    // vector is undefined.
    static void expectSaveQuestion(const SeenBox& box)
    {
        EXPECT_EQ(box.text, "save file?");
        EXPECT_EQ(box.title, "save");
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.default_button, QMessageBox::Ok);
        EXPECT_TRUE(box.application_modal);
    }
};

// typeIntoMemo puts the X in front, so the save must give Xalpha. The save has to use the old path
// and text before b.txt is loaded; in the other order the X would be lost or land in b.txt.
TEST_F(SaveQuestionTest, ClickIntoMemoThenOkWritesTheCurrentFileNotThePickedOne)
{
    typeIntoMemo("X");
    MessageBoxAnswerer answerer({Answer::Ok});
    clickFile("b.txt");
    ASSERT_EQ(answerer.boxes().size(), 1u);
    expectSaveQuestion(answerer.boxes()[0]);
    EXPECT_EQ(read_bytes(temp_ / "a.txt"), "Xalpha\r\n");
    EXPECT_EQ(read_bytes(temp_ / "b.txt"), "beta");
    EXPECT_EQ(memoText(), u"beta");
    EXPECT_EQ(window_->document().current_file(), temp_ / "b.txt");
    EXPECT_FALSE(window_->document().modified());
}

TEST_F(SaveQuestionTest, EveryWayOfDecliningWritesNothingAndClearsTheMark)
{
    for (const Answer answer : {Answer::Cancel, Answer::Escape, Answer::CloseButton}) {
        // From the second pass on, b.txt is loaded here and its mark must be clear. No answerer
        // lives yet at this point, so a mark left over from the pass before would raise a box that
        // nothing answers.
        clickFile("a.txt");
        clickMemo();  // a click alone marks the text
        MessageBoxAnswerer answerer({answer});
        clickFile("b.txt");
        EXPECT_EQ(answerer.boxes().size(), 1u);
        EXPECT_EQ(read_bytes(temp_ / "a.txt"), "alpha\r\n");
        EXPECT_EQ(memoText(), u"beta");
        EXPECT_FALSE(window_->document().modified());
    }
}

// Cancel declines the save, not the folder change: the list moves to sub while the memo keeps its
// text and a.txt stays the current file.
TEST_F(SaveQuestionTest, FolderChangeWithTouchedMemoAsksAndKeepsTextAndFile)
{
    typeIntoMemo("Y");
    {
        MessageBoxAnswerer answerer({Answer::Cancel});
        doubleClickFolder("sub");
        ASSERT_EQ(answerer.boxes().size(), 1u);
        expectSaveQuestion(answerer.boxes()[0]);
    }
    EXPECT_EQ(memoText(), u"Yalpha\n");
    EXPECT_EQ(window_->document().current_file(), temp_ / "a.txt");
    EXPECT_FALSE(window_->document().modified());

    // The Y was never written, but the declined question cleared the mark, so c.txt replaces it
    // unasked. Finding c.txt also shows that the list did move to sub.
    MessageBoxAnswerer answerer;
    clickFile("c.txt");
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_EQ(memoText(), u"gamma");
}

// Loading replaces the whole memo text, which must not count as touching it.
TEST_F(SaveQuestionTest, OnlyLoadingFilesLeavesNothingToAskAtClose)
{
    clickFile("b.txt");
    clickFile("a.txt");
    MessageBoxAnswerer answerer;
    EXPECT_TRUE(window_->close());
    EXPECT_TRUE(answerer.boxes().empty());
}

// The mark follows key presses in the memo, not changes to its text: entering by Tab leaves it
// clear, and Alt, which types nothing, sets it.
TEST_F(SaveQuestionTest, TabIntoMemoThenAltThenCloseAsks)
{
    window_->FileListBox->setFocus();
    QTest::keyClick(window_->FileListBox, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window_->Memo_main);
    EXPECT_FALSE(window_->document().modified());
    QTest::keyPress(window_->Memo_main, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(window_->Memo_main, Qt::Key_Alt);
    EXPECT_TRUE(window_->document().modified());

    MessageBoxAnswerer answerer({Answer::Ok});
    EXPECT_TRUE(window_->close());
    ASSERT_EQ(answerer.boxes().size(), 1u);
    expectSaveQuestion(answerer.boxes()[0]);
    // The text was never changed, so saving it gives back the same bytes, with \n written as CR LF
    // again.
    EXPECT_EQ(read_bytes(temp_ / "a.txt"), "alpha\r\n");
}

// Text an input method is still composing touches the memo: the question comes, and the
// composition is typed in before it, so OK saves it and Cancel leaves it unsaved with the rest
// of the text. The save key, which asks nothing, saves it too. The memo is entered by Tab,
// which touches nothing.
TEST_F(SaveQuestionTest, TextBeingComposedAsksAndOkSavesIt)
{
    // The ways of leaving or saving the text while the composition is still open.
    enum Step { Close, Switch, Folder, SaveKey };
    struct Case {
        const char* name;
        Step step;
        Answer answer;
        std::string saved;      // a.txt afterwards
        const char16_t* shown;  // the memo's text afterwards; null when the window closed
    };
    // The literal is split because \xf1 would otherwise run on into the a of alpha, which is a hex
    // digit.
    const std::string kComposed = std::string("\x82\xc9\x82\xd9\x82\xf1") + "alpha\r\n";  // にほん before alpha
    // OK and Cancel differ in what reaches the disk, not in what the memo shows: after a folder
    // change the composed text stays in the memo either way. The save key raises no box, so its
    // answer is never used.
    const Case cases[] = {
        // clang-format off
        {"close, OK", Close, Answer::Ok, kComposed, nullptr},
        {"close, Cancel", Close, Answer::Cancel, "alpha\r\n", nullptr},
        {"another file, OK", Switch, Answer::Ok, kComposed, u"beta"},
        {"another file, Cancel", Switch, Answer::Cancel, "alpha\r\n", u"beta"},
        {"another folder, OK", Folder, Answer::Ok, kComposed, u"にほんalpha\n"},
        {"another folder, Cancel", Folder, Answer::Cancel, "alpha\r\n", u"にほんalpha\n"},
        {"the save key", SaveKey, Answer::Ok, kComposed, u"にほんalpha\n"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old window goes first, then a.txt is restored, since an earlier case may have saved
        // にほん into it. Both must come before clickFile, which reads the file afresh.
        window_.reset();
        write_bytes(temp_ / "a.txt", "alpha\r\n");
        start();
        clickFile("a.txt");
        QTest::keyClick(window_->FileListBox, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), window_->Memo_main);
        ASSERT_FALSE(window_->document().modified());

        // Only the preedit text is set and no commit string, so the memo shows にほん as composing
        // while its real text stays alpha.
        QInputMethodEvent composing(QStringLiteral("にほん"), {});
        QApplication::sendEvent(window_->Memo_main, &composing);
        EXPECT_TRUE(window_->document().modified());
        EXPECT_EQ(memoText(), u"alpha\n") << "composed, not yet typed";

        MessageBoxAnswerer answerer({c.answer});
        if (c.step == Close)
            EXPECT_TRUE(window_->close());
        else if (c.step == Switch)
            clickFile("b.txt");
        else if (c.step == Folder)
            doubleClickFolder("sub");
        else
            QTest::keyClick(window_->Memo_main, Qt::Key_S, Qt::ControlModifier);
        // The count is fatal because the next check reads the first box.
        ASSERT_EQ(answerer.boxes().size(), c.step == SaveKey ? 0u : 1u);
        if (c.step != SaveKey)
            expectSaveQuestion(answerer.boxes()[0]);
        EXPECT_EQ(read_bytes(temp_ / "a.txt"), c.saved);
        EXPECT_FALSE(window_->document().modified());
        if (!c.shown) {
            EXPECT_FALSE(window_->isVisible());
            continue;
        }
        EXPECT_EQ(memoText(), c.shown);
        // Nothing is left composing that a later commit could type in again.
        window_->Memo_main->commitComposition();
        EXPECT_EQ(memoText(), c.shown);
    }
}

// Two answers are queued, one for the question and one for the report. The switch must stop at the
// failed save: going on to load b.txt would drop the only copy of the é text.
TEST_F(SaveQuestionTest, FailedSaveAtSwitchIsReportedAndKeepsEverything)
{
    typeIntoMemo("é");  // code page 932 has no é
    MessageBoxAnswerer answerer({Answer::Ok, Answer::Ok});
    clickFile("b.txt");
    ASSERT_EQ(answerer.boxes().size(), 2u);
    const SeenBox& report = answerer.boxes()[1];
    EXPECT_EQ(report.title, application_title());
    EXPECT_EQ(report.icon, QMessageBox::Critical);
    EXPECT_TRUE(report.text.contains("a.txt")) << report.text.toStdString();
    EXPECT_EQ(read_bytes(temp_ / "a.txt"), "alpha\r\n");
    EXPECT_EQ(memoText(), u"éalpha\n");
    EXPECT_EQ(window_->document().current_file(), temp_ / "a.txt");
    EXPECT_TRUE(window_->document().modified());
}

// After a failed save the list shows again the file the memo's text belongs to (or
// nothing, when that file is not listed), so picking the entry again retries.
TEST_F(SaveQuestionTest, FailedSaveAtSwitchPutsTheSelectionBackAndPickingAgainAsksAgain)
{
    // One failed pick, tried again afterwards: how the window gets there, and what the list must
    // show in between.
    struct Case {
        const char* name;
        bool file_loaded;
        const char* folder;  // entered before the pick, "" for none
        const char* pick;
        bool by_keyboard;
        const char* selected_after;  // "" for nothing
    };
    // The selection returns to a.txt only where the list holds it. With no file loaded, or with
    // the list moved to sub, there is no row to go back to and nothing stays selected.
    const Case cases[] = {
        {"the current file is listed", true, "", "b.txt", false, "a.txt"},
        {"picked with the keyboard", true, "", "b.txt", true, "a.txt"},
        {"no file loaded yet", false, "", "b.txt", false, ""},
        {"the current file is in another folder", true, "sub", "c.txt", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        start();
        if (c.file_loaded)
            clickFile("a.txt");
        typeIntoMemo("é");  // code page 932 has no é
        // Entering the folder with a touched text asks as well, and that save fails too, hence two
        // boxes here. The folder changes all the same, and the text stays marked for the pick
        // below.
        if (*c.folder) {
            MessageBoxAnswerer answerer({Answer::Ok, Answer::Ok});
            doubleClickFolder(c.folder);
            ASSERT_EQ(answerer.boxes().size(), 2u);
        }
        // Text and folder are taken after any folder change, so they hold the state just before
        // the pick.
        const std::u16string text = memoText();
        const fs::path folder = window_->FileListBox->directory();
        // Created only now, so that signals from loading a.txt or changing the folder are not
        // counted.
        QSignalSpy changes(window_->FileListBox, &FileListBox::changed);
        // Down moves from a.txt to b.txt, the next row. The second keyboard pick therefore reaches
        // b.txt only if the failed one put the selection back on a.txt.
        auto pick = [&] {
            if (c.by_keyboard) {
                window_->FileListBox->setFocus();
                QTest::keyClick(window_->FileListBox, Qt::Key_Down);
            } else {
                clickFile(c.pick);
            }
        };
        {
            MessageBoxAnswerer answerer({Answer::Ok, Answer::Ok});
            pick();
            ASSERT_EQ(answerer.boxes().size(), 2u);
            EXPECT_EQ(answerer.boxes()[1].icon, QMessageBox::Critical);
        }
        // The one signal is the pick itself; putting the selection back must not send another,
        // which could ask again.
        EXPECT_EQ(changes.count(), 1);
        EXPECT_EQ(window_->FileListBox->FileName(), *c.selected_after ? folder / c.selected_after : fs::path());
        EXPECT_EQ(memoText(), text);
        EXPECT_TRUE(window_->document().modified());

        // Declining this time drops the é text, so the same pick now goes through and loads the
        // file.
        MessageBoxAnswerer answerer({Answer::Cancel});
        pick();
        ASSERT_EQ(answerer.boxes().size(), 1u);
        expectSaveQuestion(answerer.boxes()[0]);
        EXPECT_EQ(window_->document().current_file(), folder / c.pick);
        EXPECT_EQ(window_->FileListBox->FileName(), folder / c.pick);
        EXPECT_NE(memoText(), text);
    }
}

TEST_F(SaveQuestionTest, FailedSaveAtCloseRefusesTheCloseUntilCancel)
{
    // Opening a folder for writing fails whatever rights the tests run with, so the save is sure
    // to fail.
    fs::remove(temp_ / "a.txt");
    fs::create_directory(temp_ / "a.txt");  // the file's name now holds a folder
    typeIntoMemo("Z");
    {
        MessageBoxAnswerer answerer({Answer::Ok, Answer::Ok});
        // A refused close keeps the window, and with it the unsaved text. The mark stays set too,
        // so the next close asks again.
        EXPECT_FALSE(window_->close());
        ASSERT_EQ(answerer.boxes().size(), 2u);
        EXPECT_TRUE(answerer.boxes()[1].text.contains("a.txt"));
    }
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->document().modified());

    MessageBoxAnswerer answerer({Answer::Cancel});
    EXPECT_TRUE(window_->close());
    EXPECT_EQ(answerer.boxes().size(), 1u);
    EXPECT_FALSE(window_->isVisible());
}

// A fresh window has no current file, so OK has no path to write to. The failure stops the switch,
// and the start text Memo_main keeps its typed W.
TEST_F(SaveQuestionTest, TextTypedBeforeAnyFileHasNowhereToGo)
{
    window_.reset();
    start();
    typeIntoMemo("W");
    MessageBoxAnswerer answerer({Answer::Ok, Answer::Ok});
    clickFile("b.txt");
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(memoText(), u"WMemo_main");
    EXPECT_TRUE(window_->document().current_file().empty());
    EXPECT_TRUE(window_->document().modified());
}

// The lists show the names decoded to Japanese, but paths must keep the raw bytes. A path rebuilt
// from the shown text would be UTF-8 and would name no existing file.
TEST_F(SaveQuestionTest, NonUtf8NamesListOpenAndSaveByTheirBytes)
{
    const std::string& folder = kSjisFolder;
    const std::string& file = kSjisFile;
    doubleClickFolder(folder);
    ASSERT_EQ(window_->FileListBox->directory(), temp_ / folder);
    EXPECT_EQ(window_->DirectoryListBox->currentIndex().data().toString(), QStringLiteral("テスト"));
    ASSERT_EQ(window_->FileListBox->count(), 1);
    EXPECT_EQ(window_->FileListBox->model()->index(0, 0).data().toString(), QStringLiteral("日本.txt"));

    clickFile(file);
    EXPECT_EQ(memoText(), u"あい");
    EXPECT_EQ(window_->document().current_file(), temp_ / folder / file);
    typeIntoMemo("\xE3\x81\x86");  // う
    MessageBoxAnswerer answerer({Answer::Ok});
    EXPECT_TRUE(window_->close());
    // The typed う becomes 82 a4 in front of the four bytes already there, and no line end is
    // added.
    EXPECT_EQ(read_bytes(temp_ / folder / file), "\x82\xa4\x82\xa0\x82\xa2");
}

}  // namespace
}  // namespace porlak::testing
