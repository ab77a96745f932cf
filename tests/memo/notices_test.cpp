/*
 * Sends mouse, key and drop events to a TextMemo and checks both the resulting text and selection
 * and the signals clicked, keyDown and userEdited, which are counted with QSignalSpy. Mouse events
 * go to the viewport, at points worked out from the widget's font metrics plus a margin of 4
 * pixels. mouse() delivers an event at once, so its effect can be checked on the next line, while
 * drag() has to queue the end of the gesture before it starts it.
 */
#include "memo_fixture.h"

#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {

void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Follows Qt's convention: a release no longer lists its button among those held, and a move
    // names no button of its own but still lists the held one.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

// Drags what is under grab to drop with the left button. The drag runs its own loop;
// the pointer's way to the drop waits in the queue for it.
void drag(QWidget* area, QPoint grab, QPoint drop)
{
    // Queued before the press, because the move that starts the drag returns only when the drag is
    // over. Two points are used so that the pointer really moves before it rests on the drop
    // point.
    for (QPoint at : {drop + QPoint(0, 2), drop}) {
        QCursor::setPos(area->mapToGlobal(at));
        // postEvent() takes ownership of the event, so it must come from new.
        QCoreApplication::postEvent(area, new QMouseEvent(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    }
    QCoreApplication::postEvent(area, new QMouseEvent(QEvent::MouseButtonRelease, drop, area->mapToGlobal(drop),
                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    mouse(area, QEvent::MouseButtonPress, grab);
    // Goes past the distance at which Qt takes a press and move for a drag; with a distance of 10
    // the pointer moves 15 pixels.
    mouse(area, QEvent::MouseMove, grab + QPoint(QApplication::startDragDistance() + 5, 0));
}

}  // namespace

TEST_F(MemoTest, ClickIsALeftPressAndReleaseInsideTheText)
{
    QSignalSpy clicked(memo.get(), &TextMemo::clicked);
    QWidget* area = memo->viewport();
    mouse(area, QEvent::MouseButtonPress, {10, 10});
    // Two pixels from the press, which still makes a click.
    mouse(area, QEvent::MouseButtonRelease, {12, 10});
    EXPECT_EQ(clicked.count(), 1);

    // A double click: press, release, double-click press, release.
    mouse(area, QEvent::MouseButtonPress, {10, 10});
    mouse(area, QEvent::MouseButtonRelease, {10, 10});
    mouse(area, QEvent::MouseButtonDblClick, {10, 10});
    mouse(area, QEvent::MouseButtonRelease, {10, 10});
    // One more than before: the whole double click adds a single click, not two.
    EXPECT_EQ(clicked.count(), 2);

    mouse(area, QEvent::MouseButtonPress, {10, 10});
    mouse(area, QEvent::MouseButtonRelease, {10, area->height() + 30});  // let go outside
    mouse(area, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton);
    mouse(area, QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(memo->memoText(), u"Memo_main");
}

TEST_F(MemoTest, ClickPlacesTheCaretAndDoubleClickSelectsAWord)
{
    memo->setMemoText(u"alpha beta gamma");
    QWidget* area = memo->viewport();
    QFontMetrics metrics(memo->font());
    // The text starts 4 pixels from the left, so this is the boundary after eight characters, and
    // the caret must land at offset 8.
    int x = 4 + metrics.horizontalAdvance("alpha be");
    mouse(area, QEvent::MouseButtonPress, {x, 8});
    mouse(area, QEvent::MouseButtonRelease, {x, 8});
    EXPECT_EQ(caret(), 8u);
    mouse(area, QEvent::MouseButtonDblClick, {x, 8});
    mouse(area, QEvent::MouseButtonRelease, {x, 8});
    // The word is selected without the space after it, from offset 6 to 10.
    EXPECT_EQ(state(), "alpha [beta| gamma");
}

TEST_F(MemoTest, DraggingAndShiftClickSelect)
{
    memo->setMemoText(u"alpha beta\ngamma");
    QWidget* area = memo->viewport();
    QFontMetrics metrics(memo->font());
    // The middle of the second row: with a row height of 16 this is 4 + 16 + 8 = 28.
    int second_row = 4 + metrics.height() + metrics.height() / 2;
    QPoint after_al(4 + metrics.horizontalAdvance("al"), 8);
    QPoint after_gam(4 + metrics.horizontalAdvance("gam"), second_row);
    mouse(area, QEvent::MouseButtonPress, after_al);
    mouse(area, QEvent::MouseMove, after_gam);
    mouse(area, QEvent::MouseButtonRelease, after_gam);
    EXPECT_EQ(state(), "al[pha beta\ngam|ma");

    // A plain click drops the old selection and puts the anchor at 7. The Shift click then moves
    // only the caret, to 11 + 3 = 14.
    mouse(area, QEvent::MouseButtonPress, {4 + metrics.horizontalAdvance("alpha b"), 8});
    mouse(area, QEvent::MouseButtonRelease, {4 + metrics.horizontalAdvance("alpha b"), 8});
    mouse(area, QEvent::MouseButtonPress, after_gam, Qt::LeftButton, Qt::ShiftModifier);
    mouse(area, QEvent::MouseButtonRelease, after_gam, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(state(), "alpha b[eta\ngam|ma");
}

TEST_F(MemoTest, DraggingTheSelectionMovesItInOneStep)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "this platform drags nothing";
    ASSERT_TRUE(QTest::qWaitForWindowActive(memo.get()));
    memo->setMemoText(u"abc def");
    keys("S-Right S-Right S-Right");
    QWidget* area = memo->viewport();
    QFontMetrics metrics(memo->font());
    QPoint grab(4 + metrics.horizontalAdvance("a"), 8);
    // 20 pixels past the last character, which counts as the end of the text.
    QPoint drop(4 + metrics.horizontalAdvance("abc def") + 20, 8);
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    drag(area, grab, drop);
    // The moved text stays selected. One report and one undo show that taking it out and putting
    // it in are a single edit.
    EXPECT_EQ(state(), " def[abc|");
    EXPECT_EQ(edited.count(), 1);
    keys("C-z");
    EXPECT_EQ(memo->memoText(), u"abc def");
}

// A selection dragged and let go on itself or at its own edge stays as it was; let go
// elsewhere it moves.
TEST_F(MemoTest, DraggingTheSelectionOntoItselfChangesNothing)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "this platform drags nothing";
    // One place to let go of "hello", and the text that must result.
    struct Case {
        const char* drop_after;  // the text before the drop point
        std::u16string text_after;
    };
    // The first case shows that the drag happens at all.
    const Case cases[] = {
        {"hello world", u" worldhello"},
        {"", u"hello world"},
        {"he", u"hello world"},
        {"hello", u"hello world"},
    };
    ASSERT_TRUE(QTest::qWaitForWindowActive(memo.get()));
    QWidget* area = memo->viewport();
    QFontMetrics metrics(memo->font());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("dropped after \"") + c.drop_after + "\"");
        memo->setMemoText(u"hello world");
        keys("S-Right S-Right S-Right S-Right S-Right");
        ASSERT_EQ(state(), "[hello| world");
        // Created after the text is set and the selection made, so it counts only what the drag
        // does.
        QSignalSpy edited(memo.get(), &TextMemo::userEdited);
        QPoint grab(4 + metrics.horizontalAdvance("hel"), 8);
        // An empty string drops at the selection's start, "he" inside it and "hello" at its end;
        // none of these may report an edit.
        drag(area, grab, QPoint(4 + metrics.horizontalAdvance(c.drop_after), 8));
        EXPECT_EQ(memo->memoText(), c.text_after);
        EXPECT_EQ(edited.count(), c.text_after == u"hello world" ? 0 : 1);
    }
}

TEST_F(MemoTest, EveryKeyButTabIsReported)
{
    QSignalSpy down(memo.get(), &TextMemo::keyDown);
    press(Qt::Key_Shift, Qt::ShiftModifier);
    press(Qt::Key_Control, Qt::ControlModifier);
    press(Qt::Key_Alt, Qt::AltModifier);
    press(Qt::Key_F10);
    press(Qt::Key_F4, Qt::AltModifier);
    press(Qt::Key_A, Qt::NoModifier, "a", true);
    press(Qt::Key_Left);
    // Modifiers pressed alone, F10 and Alt+F4 count like any other key; only "a" changes the text.
    EXPECT_EQ(down.count(), 7);
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(down.count(), 7);
    EXPECT_EQ(memo->memoText(), u"aMemo_main");
}

TEST(MemoFocus, TabAndShiftTabMoveTheFocusAndTouchNothing)
{
    QWidget window;
    // Adding the widgets to the layout makes them children of the window, which deletes them. The
    // order of adding also gives the focus order, so Tab leads to after and Shift+Tab to before.
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* memo = new TextMemo;
    memo->setMemoText(u"Memo_main");
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(memo);
    layout->addWidget(after);
    window.show();
    // A widget has the focus only in the active window, so the hasFocus() checks below depend on
    // this.
    QApplication::setActiveWindow(&window);
    memo->setFocus();
    QSignalSpy down(memo, &TextMemo::keyDown);
    QSignalSpy edited(memo, &TextMemo::userEdited);

    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(memo, &tab);
    EXPECT_TRUE(after->hasFocus());
    memo->setFocus();
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(memo, &back);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(memo->memoText(), u"Memo_main");
    EXPECT_EQ(down.count(), 0);
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(MemoTest, UserEditsAreReportedAndNothingElse)
{
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    memo->setMemoText(u"abc");
    // Moving, selecting and copying are no edits, and neither are setting the text or the scroll
    // bars from code. Left then collapses the selection to offset 0, where the steps below begin.
    keys("Right End C-Home S-End C-c Left");
    memo->setScrollBars(ssBoth);
    EXPECT_EQ(edited.count(), 0);

    struct Step {
        const char* keys;
        const char16_t* text;
    };
    const Step steps[] = {
        {"'x'", u"xabc"}, {"Enter", u"x\nabc"}, {"BS", u"xabc"},     {"Del", u"xbc"},
        {"C-z", u"xabc"}, {"C-y", u"xbc"},      {"S-End C-x", u"x"}, {"C-v", u"xbc"},
    };
    int expected = 0;
    // Each step continues from the text and caret of the one before, so the order of the table
    // matters. The cut puts "bc" on the clipboard in place of the "abc" copied earlier, which is
    // why the paste gives "xbc".
    for (const Step& step : steps) {
        keys(QString::fromLatin1(step.keys));
        EXPECT_EQ(memo->memoText(), step.text) << step.keys;
        EXPECT_EQ(edited.count(), ++expected) << step.keys;
    }
    // Keys that change nothing report no edit.
    keys("C-End Del C-Home BS");
    EXPECT_EQ(edited.count(), expected);
}

TEST_F(MemoTest, DroppedTextIsInsertedAsAnEdit)
{
    memo->setMemoText(u"ab");
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    QMimeData data;
    data.setText("XY");
    QPoint at(4 + QFontMetrics(memo->font()).horizontalAdvance("a"), 8);
    // The events are given only a pointer to the data, which therefore has to outlive both.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &drop);
    // The drop goes between "a" and "b", not to the caret's old place, and leaves the new text
    // selected.
    EXPECT_EQ(state(), "a[XY|b");
    EXPECT_EQ(edited.count(), 1);
}
