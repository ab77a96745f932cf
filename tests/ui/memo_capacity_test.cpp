/*
 * Checks that an edit which would make the memo's text heavier than its capacity is refused as a
 * whole, whichever way the input arrives, and that the window then reports it. MemoCapacityTest
 * drives a bare TextMemo and spies on its editRefused and userEdited signals, so that a refusal
 * shows both in the unchanged text and in the signal counts. WindowCapacityTest makes one such
 * paste in the full window and reads the message box it brings up.
 */
#include "default_failure_handler.h"
#include "message_box_answerer.h"
#include "text_memo.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace porlak::testing {
namespace {

// The memo counts its text as the bytes of the file it saves to; a test capacity of a
// few bytes stands for the 1 GiB a load takes.
constexpr std::uint64_t kTestCapacity = 10;

class MemoCapacityTest : public ::testing::Test {
protected:
    MemoCapacityTest()
        : memo_(new TextMemo(&window_)), refused_(memo_, &TextMemo::editRefused), edits_(memo_, &TextMemo::userEdited)
    {
        memo_->setGeometry(0, 0, 300, 200);
        memo_->setCapacity(kTestCapacity);
        window_.resize(300, 200);
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        memo_->setFocus();
    }

    // One key press is sent for each character, so each is accepted or refused on its own. The key
    // code is unknown, which leaves the event's text as the only input.
    void type(const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(memo_, &press);
        }
    }

    // The order of these members matters: window_ is the parent that deletes memo_, and the spies
    // need memo_ when they are built. On the way out the spies go first, then the window with the
    // memo.
    QWidget window_;
    TextMemo* memo_;
    QSignalSpy refused_, edits_;
};

enum class Action { Type, Enter, Paste, Drop, Commit };

// Equal anchor and caret mean no selection; 0 and 2 select the first two characters, whose weight
// is freed by the edit.
struct Case {
    const char* name;
    std::u16string text;
    std::size_t anchor, caret;
    Action action;
    QString input;
    std::u16string text_after;  // empty: the text stays as it was
};

TEST_F(MemoCapacityTest, EditsThatWouldMakeTheFileLargerThanALoadTakesAreRefused)
{
    // Stands for the end of any text, as the select call below cuts positions down to the text's
    // size.
    const std::size_t end = std::size_t(-1);
    // The sums against the capacity of 10: a full-width character after nine letters makes 9 + 2 =
    // 11 and is refused, while the mark, three UTF-16 units long, makes 9 + 1 = 10 and fits.
    // Replacing three of twelve letters by one gives 12 - 3 + 1 = 10, which is taken.
    const Case cases[] = {
        {"typing up to the capacity", u"abcdefgh", end, end, Action::Type, "xy", u"abcdefghxy"},
        {"typing past it", u"abcdefghxy", end, end, Action::Type, "z", u""},
        {"a full-width character is two bytes", u"abcdefghx", end, end, Action::Type, "\u3042", u""},
        {"a line break is two bytes, CR LF", u"abcdefghx", end, end, Action::Enter, "", u""},
        {"a mark is the one byte it stands for", u"abcdefghx", end, end, Action::Paste, "\uFFFD\U000E0170",
         u"abcdefghx\uFFFD\U000E0170"},
        {"paste", u"abcdefgh", 2, 2, Action::Paste, "xyz", u""},
        {"drop", u"abcdefgh", 2, 2, Action::Drop, "xyz", u""},
        {"input-method commit", u"abcdefgh", 2, 2, Action::Commit, "\u3042\u3044", u""},
        {"a selection replaced by text as heavy", u"abcdefghxy", 0, 2, Action::Type, "\u3042", u"\u3042cdefghxy"},
        {"a text loaded past the capacity cut down", u"abcdefghijkl", 0, 3, Action::Type, "x", u"xdefghijkl"},
        {"a text loaded past the capacity made heavier", u"abcdefghijkl", 0, 1, Action::Type, "\u3042", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo_->setMemoText(c.text);
        memo_->select(std::min(c.anchor, c.text.size()), std::min(c.caret, c.text.size()));
        // Read back after the clamping, so a refused edit is compared with the selection the memo
        // really had.
        const std::size_t anchor = memo_->anchorPosition(), caret = memo_->caretPosition();
        // The spies live through all rows, so they are emptied here to count this row's edit
        // alone.
        refused_.clear();
        edits_.clear();
        switch (c.action) {
        case Action::Type:
            type(c.input);
            break;
        case Action::Enter:
            QTest::keyClick(memo_, Qt::Key_Return);
            break;
        case Action::Paste:
            QGuiApplication::clipboard()->setText(c.input);
            QTest::keyClick(memo_, Qt::Key_V, Qt::ControlModifier);
            break;
        case Action::Drop: {
            QMimeData data;
            data.setText(c.input);
            const QPoint at(60, 8);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(memo_->viewport(), &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(memo_->viewport(), &drop);
            EXPECT_EQ(drop.isAccepted(), !c.text_after.empty()) << "a refused drop is refused to its source too";
            break;
        }
        case Action::Commit: {
            QInputMethodEvent commit;
            commit.setCommitString(c.input);
            QApplication::sendEvent(memo_, &commit);
            break;
        }
        }
        if (c.text_after.empty()) {
            EXPECT_EQ(memo_->memoText(), c.text);
            EXPECT_EQ(memo_->anchorPosition(), anchor);
            EXPECT_EQ(memo_->caretPosition(), caret);
            // Exactly one, because the refused rows that type send a single character.
            EXPECT_EQ(refused_.count(), 1);
            EXPECT_EQ(edits_.count(), 0);
        } else {
            EXPECT_EQ(memo_->memoText(), c.text_after);
            EXPECT_EQ(refused_.count(), 0);
        }
    }
}

TEST_F(MemoCapacityTest, UndoAfterARefusalTakesBackTheLastEditThatWasMade)
{
    memo_->setMemoText(u"abcdefgh");
    memo_->select(8, 8);
    type("x");
    QTest::keyClick(memo_, Qt::Key_Return);  // refused: 9 + 2 > 10
    type("y");
    EXPECT_EQ(memo_->memoText(), u"abcdefghxy");
    EXPECT_EQ(refused_.count(), 1);
    // One undo takes back both x and y: the refused line break left no step of its own between
    // them.
    QTest::keyClick(memo_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo_->memoText(), u"abcdefgh");
    QTest::keyClick(memo_, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(memo_->memoText(), u"abcdefghxy");
}

// The window says why nothing happened, through its default failure handler.
class WindowCapacityTest : public WindowFixture {};

TEST_F(WindowCapacityTest, ARefusedEditIsReportedWithAStopBox)
{
    write_bytes(temp_ / "a.txt", "abcdefgh");
    start();
    clickFile("a.txt");
    // Set after the load, so the eight bytes are in the memo first; pasting three more makes 11.
    window_->Memo_main->setCapacity(kTestCapacity);
    QGuiApplication::clipboard()->setText("xyz");
    clickMemo();
    // Has to exist before the key press, which is what brings the box up.
    MessageBoxAnswerer answerer({Answer::Ok});
    QTest::keyClick(window_->Memo_main, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].title, application_title());
    EXPECT_EQ(answerer.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answerer.boxes()[0].text,
              "The file would be larger than 1024 MiB, the most porlak opens. Nothing was changed.");
    EXPECT_EQ(memoText(), u"abcdefgh");
}

}  // namespace
}  // namespace porlak::testing
