/*
 * Checks which input the memo reports through its clicked, keyDown and userEdited signals, and
 * that setting its text reports nothing. The fixture shows a memo in an active window with a spy
 * on each of the three signals, and the tests send it events and compare the spies' counts. Counts
 * add up within a test, so the later checks in a test build on the earlier ones or on a count
 * taken just before.
 */
#include "text_memo.h"

#include "window_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace porlak::testing {
namespace {

// A memo in a window of its own, next to a button that Tab can move to.
class MemoTest : public ::testing::Test {
protected:
    // The spies are connected before the first setMemoText, so a signal from the setup would show
    // up in the tests' counts. The members are initialized in the order of their declaration:
    // window, memo, spies.
    MemoTest()
        : memo_(new TextMemo(&window_)),
          clicks_(memo_, &TextMemo::clicked),
          keys_(memo_, &TextMemo::keyDown),
          edits_(memo_, &TextMemo::userEdited)
    {
        // Takes focus on Tab; with no other widget to go to, the focus would stay in the memo.
        auto* other = new QWidget(&window_);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(0, 310, 50, 20);
        memo_->setGeometry(0, 0, 300, 300);
        memo_->setScrollBars(ssBoth);
        // The text the window starts its memo with.
        memo_->setMemoText(u"Memo_main");
        window_.resize(300, 340);
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        window_.activateWindow();
        // A widget gets the keyboard focus only in an active window, so this wait comes before
        // setFocus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
        memo_->setFocus();
    }

    // Opens the right-click menu and picks the entry, whether the menu blocks or not.
    void chooseFromContextMenu(const QString& wanted)
    {
        // Set as soon as a menu is seen, even if the entry is then not found. That ends the wait
        // below and keeps later timer ticks from acting twice.
        bool chosen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            chosen = true;
            // Menu texts may carry an & before the shortcut letter and more text after the name,
            // hence the removal and the match on the beginning. The first entry that matches is
            // taken.
            for (QAction* action : menu->actions())
                if (action->text().remove(u'&').startsWith(wanted)) {
                    menu->close();
                    action->trigger();
                    return;
                }
            menu->close();
            ADD_FAILURE() << "no menu entry " << wanted.toStdString();
        });
        // Started before the menu is asked for: if the menu blocks inside sendEvent, the timer
        // fires in the menu's own event loop, and otherwise in the qWaitFor below.
        poll.start(5);
        const QPoint at(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo_->viewport()->mapToGlobal(at));
        QApplication::sendEvent(memo_->viewport(), &event);
        EXPECT_TRUE(QTest::qWaitFor([&] { return chosen; }, 2000)) << wanted.toStdString();
    }

    QWidget window_;
    TextMemo* memo_;
    QSignalSpy clicks_, keys_, edits_;
};

TEST_F(MemoTest, TakesTextWithoutCountingItAsAnEdit)
{
    const std::u16string text = u"一行目\n\n三行目\n";
    memo_->setMemoText(text);
    // A new font means new measurements for the text, which must not change it or count as an
    // edit. The empty line and the final line break have to survive too.
    memo_->setFont(QFont("IPAMincho"));
    EXPECT_EQ(memo_->memoText(), text);
    EXPECT_EQ(edits_.count(), 0);
    EXPECT_EQ(keys_.count(), 0);
}

TEST_F(MemoTest, EveryKeyButTabCounts)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool counts;
    } cases[] = {
        {Qt::Key_A, {}, true},
        {Qt::Key_Shift, Qt::ShiftModifier, true},
        {Qt::Key_Control, Qt::ControlModifier, true},
        {Qt::Key_Alt, Qt::AltModifier, true},
        {Qt::Key_F10, {}, true},
        {Qt::Key_F4, Qt::AltModifier, true},
        {Qt::Key_C, Qt::ControlModifier, true},
        {Qt::Key_Right, {}, true},
        {Qt::Key_Tab, {}, false},
        {Qt::Key_Backtab, Qt::ShiftModifier, false},
    };
    for (const auto& c : cases) {
        // The Tab case moves the focus away, so it is brought back before the next key.
        memo_->setFocus();
        const int before = int(keys_.count());
        // One event each: a user's Ctrl+C is a Ctrl press and then a C press.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.key == Qt::Key_A ? QStringLiteral("a") : QString());
        // The count is compared after both press and release, so a key that counts must do so once
        // for the pair.
        QApplication::sendEvent(memo_, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
        QApplication::sendEvent(memo_, &release);
        EXPECT_EQ(keys_.count() - before, c.counts ? 1 : 0) << QKeySequence(c.key).toString().toStdString();
    }
    // Tab moved the focus away and left the text alone.
    EXPECT_NE(QApplication::focusWidget(), memo_);
    // Only the A case carries text. It lands in front, as the caret is at the start after
    // setMemoText.
    EXPECT_EQ(memo_->memoText(), u"aMemo_main");
}

TEST_F(MemoTest, EachAutoRepeatOfAHeldKeyCounts)
{
    // The first event is the press itself and the other two are marked as repeats, which makes
    // three. The text has a single line, so the key counts even though there is no line below to
    // move to.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(memo_, &repeat);
    }
    EXPECT_EQ(keys_.count(), 3);
}

TEST_F(MemoTest, ClickCountsInTheTextAreaOnlyAndOncePerDoubleClick)
{
    QTest::mouseClick(memo_->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks_.count(), 1);
    // The right button and both scroll bars add nothing, so the count stays at 1.
    QTest::mouseClick(memo_->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseClick(memo_->verticalScrollBar(), Qt::LeftButton, {}, QPoint(5, 150));
    QTest::mouseClick(memo_->horizontalScrollBar(), Qt::LeftButton, {}, QPoint(150, 5));
    EXPECT_EQ(clicks_.count(), 1);
    // A double click: its first click counts, its second does not.
    QTest::mouseClick(memo_->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseDClick(memo_->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks_.count(), 2);
    // Pressed inside, released outside: no click.
    QTest::mousePress(memo_->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    // The memo is 300 pixels high, so y 400 lies below it.
    QTest::mouseRelease(memo_->viewport(), Qt::LeftButton, {}, QPoint(20, 400));
    EXPECT_EQ(clicks_.count(), 2);
    EXPECT_EQ(edits_.count(), 0);
}

TEST_F(MemoTest, ChangesWithoutKeysOrClicksCountAsEdits)
{
    // An input method's commit.
    QInputMethodEvent commit;
    // Two characters committed together are one edit, and they go in at the caret, which is still
    // at the start.
    commit.setCommitString(QStringLiteral("漢字"));
    QApplication::sendEvent(memo_, &commit);
    EXPECT_EQ(edits_.count(), 1);
    EXPECT_EQ(memo_->memoText().substr(0, 2), u"漢字");

    // A drop of text.
    auto* data = new QMimeData;
    // The drag events only point to this data and don't own it, so it is deleted after the last of
    // them.
    data->setText(QStringLiteral("dropped"));
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo_->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo_->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo_->viewport(), &drop);
    // The commit above already made one edit, so the drop has to add at least one more.
    EXPECT_GE(edits_.count(), 2);
    EXPECT_NE(memo_->memoText().find(u"dropped"), std::u16string::npos);
    delete data;

    // Delete from the right-click menu, after Select All from it.
    const int before = int(edits_.count());
    chooseFromContextMenu(QStringLiteral("Select All"));
    chooseFromContextMenu(QStringLiteral("Delete"));
    // An empty text shows that Select All covered everything, the committed and dropped text
    // included.
    EXPECT_EQ(memo_->memoText(), u"");
    EXPECT_GT(edits_.count(), before);
    EXPECT_EQ(clicks_.count(), 0);
}

}  // namespace
}  // namespace porlak::testing
