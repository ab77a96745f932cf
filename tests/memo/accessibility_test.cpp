#include "memo_fixture.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>

TEST_F(MemoTest, ScreenReadersReadAndSetTextCaretAndSelection)
{
    memo->setMemoText(u"first line\nsecond \u65E5\uFFFD\uFE00 end");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo.get());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().multiLine);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_TRUE(text);

    EXPECT_EQ(text->characterCount(), 25);
    EXPECT_EQ(text->text(6, 10), "line");
    int start, end;
    EXPECT_EQ(text->textAtOffset(13, QAccessible::LineBoundary, &start, &end), "second \u65E5\uFFFD\uFE00 end");
    EXPECT_EQ(start, 11);
    EXPECT_EQ(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end), "first line\n");
    EXPECT_EQ(text->textAtOffset(7, QAccessible::WordBoundary, &start, &end), "line");
    EXPECT_EQ(text->textAfterOffset(2, QAccessible::LineBoundary, &start, &end).left(6), "second");
    // The mark and its selector are one character.
    EXPECT_EQ(text->textAtOffset(19, QAccessible::CharBoundary, &start, &end), "\uFFFD\uFE00");

    text->setSelection(0, 6, 10);
    EXPECT_EQ(state(), "first [line|\nsecond \u65E5\uFFFD\uFE00 end");
    EXPECT_EQ(text->selectionCount(), 1);
    text->setCursorPosition(3);
    EXPECT_EQ(text->cursorPosition(), 3);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_FALSE(text->characterRect(0).isEmpty());
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(2).center()), 2);
}

TEST_F(MemoTest, ScreenReaderEditsAreUserEdits)
{
    memo->setMemoText(u"abc");
    QSignalSpy edited(memo.get(), &TextMemo::userEdited);
    auto* editable = QAccessible::queryAccessibleInterface(memo.get())->editableTextInterface();
    ASSERT_TRUE(editable);
    editable->insertText(1, "XY");
    editable->deleteText(0, 1);
    editable->replaceText(2, 3, "\r\n");
    EXPECT_EQ(memo->memoText(), u"XY\nc");
    EXPECT_EQ(edited.count(), 3);
}
