/*
 * Hands an UndoStack single-edit steps with a position and a kind, then walks back with undo to
 * see which of them were merged. No text buffer takes part, so the positions given must fit the
 * edits recorded before them. The first edit of an undone step shows where the merged step starts
 * and what it gathered.
 */
#include "undo_stack.h"

#include <gtest/gtest.h>

using namespace porlak::memo;

namespace {

UndoStep step(std::size_t pos, std::u16string removed, std::u16string inserted)
{
    UndoStep s;
    s.edits.push_back({pos, TextTree(std::move(removed)), TextTree(std::move(inserted))});
    return s;
}

}  // namespace

TEST(UndoStack, TypingJoinsUntilALineBreakOrACaretMove)
{
    UndoStack stack;
    stack.record(step(0, u"", u"a"), EditKind::Typing);
    stack.record(step(1, u"", u"b"), EditKind::Typing);
    stack.record(step(2, u"", u"\n"), EditKind::Typing);
    stack.record(step(3, u"", u"c"), EditKind::Typing);  // after the break: a new step
    stack.close();
    stack.record(step(4, u"", u"d"), EditKind::Typing);  // after a caret move: a new step
    stack.record(step(9, u"", u"e"), EditKind::Typing);  // not where typing left off

    std::vector<std::u16string> undone;
    // undo returns null once nothing is left, which ends the loop.
    while (const UndoStep* s = stack.undo())
        undone.push_back(s->edits.front().inserted.text());
    // Newest first. The line break joins the step it ends, so a, b and the break come back
    // together.
    EXPECT_EQ(undone, (std::vector<std::u16string>{u"e", u"d", u"c", u"ab\n"}));
}

TEST(UndoStack, BackspaceAndDeleteRunsJoin)
{
    UndoStack stack;
    stack.record(step(4, u"d", u""), EditKind::Backspacing);
    // This removal at 3 ends where the first began, so the merged step moves back to 3 and puts c
    // in front of d.
    stack.record(step(3, u"c", u""), EditKind::Backspacing);
    const UndoStep* s = stack.undo();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->edits.front().pos, 3u);
    EXPECT_EQ(s->edits.front().removed.text(), u"cd");

    stack.clear();
    stack.record(step(2, u"x", u""), EditKind::Deleting);
    // Deleting forward leaves the position at 2 while the text closes up, so y goes after x.
    stack.record(step(2, u"y", u""), EditKind::Deleting);
    stack.record(step(2, u"", u"z"), EditKind::Typing);  // another kind: a new step
    ASSERT_TRUE(stack.undo());
    s = stack.undo();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->edits.front().removed.text(), u"xy");
    EXPECT_FALSE(stack.canUndo());
}

TEST(UndoStack, BackspaceThenDeleteAreTwoSteps)
{
    UndoStack stack;
    stack.record(step(1, u"\n", u""), EditKind::Backspacing);
    // Both removals are at position 1, so only the kind keeps them apart.
    stack.record(step(1, u"a", u""), EditKind::Deleting);
    EXPECT_EQ(stack.undo()->edits.front().removed.text(), u"a");
    EXPECT_EQ(stack.undo()->edits.front().removed.text(), u"\n");
}

TEST(UndoStack, ANewStepDropsWhatWasUndone)
{
    UndoStack stack;
    stack.record(step(0, u"", u"a"), EditKind::Other);
    stack.record(step(1, u"", u"b"), EditKind::Other);
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(stack.canRedo());
    stack.record(step(1, u"", u"c"), EditKind::Other);
    EXPECT_FALSE(stack.canRedo());
    EXPECT_EQ(stack.undo()->edits.front().inserted.text(), u"c");
    EXPECT_EQ(stack.undo()->edits.front().inserted.text(), u"a");
    EXPECT_EQ(stack.undo(), nullptr);
    // The step undone last is redone first.
    EXPECT_EQ(stack.redo()->edits.front().inserted.text(), u"a");
}
