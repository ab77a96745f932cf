/*
 * Sends keys to a memo and compares its text, caret and selection after undo and redo. In the
 * state strings | is the caret and [ the other end of the selection.
 */
#include "memo_fixture.h"

TEST_F(MemoTest, UndoTakesBackWordsAndRedoRedoesThem)
{
    memo->setMemoText(u"");
    keys("'one' Enter 'two'");
    keys("C-z");
    EXPECT_EQ(state(), "one\n|");
    keys("C-z");
    EXPECT_EQ(state(), "|");
    // With nothing left to undo, the key changes nothing.
    keys("C-z");
    EXPECT_EQ(state(), "|");
    keys("C-y");
    EXPECT_EQ(state(), "one\n|");
    keys("C-S-z");
    EXPECT_EQ(state(), "one\ntwo|");
}

TEST_F(MemoTest, UndoBringsBackTheSelectionThatWasReplaced)
{
    memo->setMemoText(u"abcd");
    keys("Right S-Right S-Right 'X'");
    EXPECT_EQ(state(), "aX|d");
    keys("C-z");
    EXPECT_EQ(state(), "a[bc|d");
    keys("BS BS");  // the selection goes, then 'a'
    keys("C-z");
    // Only the 'a' is back: removing the selection was a step of its own, undone by the next key.
    EXPECT_EQ(memo->memoText(), u"ad");
    keys("C-z");
    EXPECT_EQ(state(), "a[bc|d");
}

TEST_F(MemoTest, BackspaceRunIsOneStepButACaretMoveEndsIt)
{
    memo->setMemoText(u"abcdef");
    keys("End BS BS Left BS");
    EXPECT_EQ(state(), "ab|d");
    keys("C-z");
    EXPECT_EQ(state(), "abc|d");
    keys("C-z");
    EXPECT_EQ(state(), "abcdef|");
}

TEST_F(MemoTest, NewTextForgetsTheHistory)
{
    memo->setMemoText(u"a");
    keys("'b'");
    memo->setMemoText(u"new");
    keys("C-z");
    EXPECT_EQ(state(), "|new");
}
