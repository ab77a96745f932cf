#include "memo_fixture.h"

#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

TEST_F(MemoTest, CopyCutAndPasteGoThroughTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    memo->setMemoText(u"one two");
    keys("S-C-Right C-c");
    EXPECT_EQ(clipboard->text(), "one ");
    EXPECT_EQ(memo->memoText(), u"one two");

    keys("C-x");
    EXPECT_EQ(state(), "|two");
    keys("End C-v");
    EXPECT_EQ(state(), "twoone |");

    // Windows and X11 keys do the same.
    keys("C-Home S-Right C-Ins End S-Ins");
    EXPECT_EQ(state(), "twoone t|");
}

TEST_F(MemoTest, PastedLineBreaksBecomeOnes)
{
    QGuiApplication::clipboard()->setText("a\r\nb\rc\nd");
    memo->setMemoText(u"");
    keys("C-v");
    EXPECT_EQ(state(), "a\nb\nc\nd|");
    keys("Up");
    EXPECT_EQ(caret(), 5u);
}

TEST_F(MemoTest, ContextMenuOffersTheEditingActions)
{
    QGuiApplication::clipboard()->setText("clip");
    memo->setMemoText(u"abc");
    keys("S-Right");
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QAction* cut = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            seen << action->text() + (action->isEnabled() ? "" : "-");
            if (action->text() == "Cu&t")
                cut = action;
        }
        ASSERT_TRUE(cut);
        cut->trigger();
        menu->close();
    });
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), memo->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(memo->viewport(), &event);
    EXPECT_EQ(seen, (QStringList{"&Undo-", "&Redo-", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}));
    EXPECT_EQ(state(), "|bc");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a");
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(MemoTest, PrimarySelectionFollowsTheSelectionAndMiddleClickPastesIt)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "this platform has no primary selection";
    memo->setMemoText(u"abc\n");
    keys("S-Right S-Right");
    EXPECT_EQ(clipboard->text(QClipboard::Selection), "ab");
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    QPoint below(20, memo->viewport()->height() - 5);
    QMouseEvent press(QEvent::MouseButtonPress, below, memo->viewport()->mapToGlobal(below), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &press);
    EXPECT_EQ(q(memo->memoText()), "abc\nab");
    EXPECT_EQ(edited.count(), 1);
}
