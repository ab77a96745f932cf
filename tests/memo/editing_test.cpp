/*
 * Checks the memo's keyboard editing by sending key sequences and comparing text, caret and
 * selection afterwards. A table of short sequences runs through one parameterized test. Separate
 * tests cover what a row can't express: the empty start, paging by a distance not known
 * beforehand, presses that must not type, and a text of 650,000 units.
 */
#include "memo_fixture.h"

namespace {

// In a result `|` is the caret and `[` the anchor, so `a|bc[` is a selection made backwards from
// the end. Vertical moves remember their column: in the row with `aaaaa`, `a`, `aaaaa`, End sets
// column 5, the short line holds the caret at 1, and the next Down returns to 5.
const KeyCase kCases[] = {
    // Moving and typing.
    {u"abc", "Right Right 'X'", u"abX|c"},
    {u"abc", "End Left 'X'", u"abX|c"},
    {u"ab\ncd", "Down 'X'", u"ab\nX|cd"},
    {u"ab\ncd", "C-End", u"ab\ncd|"},
    {u"ab\ncd", "C-End C-Home", u"|ab\ncd"},
    {u"ab\nab", "Down End Up", u"ab|\nab"},
    {u"aaa\naaaaa", "End Down", u"aaa\naaa|aa"},
    {u"aaaaa\na\naaaaa", "End Down Down", u"aaaaa\na\naaaaa|"},
    {u"abc", "End Up", u"|abc"},
    {u"abc", "Down", u"abc|"},
    {u"ab\ncd", "Right Right Right", u"ab\n|cd"},
    {u"ab\ncd", "Down Left", u"ab|\ncd"},
    {u"foo bar baz", "C-Right C-Right", u"foo bar |baz"},
    {u"foo bar", "End C-Left", u"foo |bar"},
    // Line breaks, Backspace and Delete.
    {u"ab", "Right Enter", u"a\n|b"},
    {u"ab", "Right S-Enter", u"a\n|b"},
    {u"ab\ncd", "End Del", u"ab|cd"},
    {u"ab\ncd", "Down BS", u"ab|cd"},
    {u"ab", "BS", u"|ab"},
    {u"ab", "End Del", u"ab|"},
    {u"abc", "Del", u"|bc"},
    // Selection.
    {u"abc", "S-Right S-Right", u"[ab|c"},
    {u"abc", "End S-Left S-Left", u"a|bc["},
    {u"abc", "S-End 'Z'", u"Z|"},
    {u"abcd", "S-End Left", u"|abcd"},
    {u"abcd", "S-End Right", u"abcd|"},
    {u"ab\nab", "Right S-Down", u"a[b\na|b"},
    {u"ab\ncd", "C-S-End BS", u"|"},
    {u"ab\ncd", "C-a 'x'", u"x|"},
    {u"abcd", "Right S-Right S-Right Del", u"a|d"},
    // A character and the selectors after it, and a surrogate pair, are one unit.
    {u"a\uFFFD\uFE00b", "Right Right", u"a\uFFFD\uFE00|b"},
    {u"a\uFFFD\U000E0100b", "Right Right 'X'", u"a\uFFFD\U000E0100X|b"},
    {u"a\U0001F600b", "Right Right", u"a\U0001F600|b"},
    {u"a\uFFFD\uFE00b", "End Left Left", u"a|\uFFFD\uFE00b"},
    {u"ab\uFFFD\uFE00", "End BS", u"ab|"},
    {u"x\uFFFD\U000E01EFy", "Right Del", u"x|y"},
    {u"a\u5B57\U000E01EFb", "Right S-Right", u"a[\u5B57\U000E01EF|b"},
    {u"\U0001F600\U0001F600", "End BS", u"\U0001F600|"},
};

}  // namespace

TEST_P(KeyTable, GivesTextCaretAndSelection)
{
    const KeyCase& c = GetParam();
    memo->setMemoText(c.text);
    keys(QString::fromLatin1(c.keys));
    EXPECT_EQ(state(), q(c.expected)) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(Memo, KeyTable, testing::ValuesIn(kCases));

// The window gives the memo its start text; the widget has none of its own.
TEST(MemoStart, StartsEmpty)
{
    TextMemo memo;
    EXPECT_EQ(memo.memoText(), u"");
    EXPECT_EQ(memo.caretPosition(), 0u);
}

TEST_F(MemoTest, PageKeysMoveByAScreenAndBack)
{
    std::u16string text;
    for (int i = 0; i < 100; ++i)
        text += u"line\n";
    memo->setMemoText(text);
    keys("PgDn");
    // Each line is five units with its break and the caret stays in column 0, so dividing gives
    // the line reached. The bounds are loose because a page depends on font and height.
    std::size_t line = caret() / 5;
    EXPECT_GT(line, 3u);
    EXPECT_LT(line, 50u);
    keys("PgDn PgUp PgUp");
    EXPECT_EQ(caret(), 0u);
    keys("S-PgDn");
    EXPECT_EQ(anchor(), 0u);
    EXPECT_EQ(caret(), line * 5);
}

TEST_F(MemoTest, AltAndControlCombinationsTypeNothing)
{
    // The first two presses carry text, so the memo must judge by the modifiers.
    memo->setMemoText(u"ab");
    press(Qt::Key_X, Qt::AltModifier, "x");
    press(Qt::Key_Q, Qt::ControlModifier, QString(QChar(0x11)));
    press(Qt::Key_F10);
    press(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(state(), "|ab");
}

TEST_F(MemoTest, HugeTextLoadsAndEditsAtBothEnds)
{
    // Many chunks and a long line: the edits land at the right places.
    std::u16string text;
    for (int i = 0; i < 50000; ++i)
        text += u"\u65E5\u672C\u8A9E\u306E\u6587\u3002\n";
    text += std::u16string(300000, u'x');
    memo->setMemoText(text);
    // The end is edited first, which leaves the caret after S, at 1.
    keys("C-End 'E' C-Home 'S'");
    std::u16string expected = u"S" + text + u"E";
    EXPECT_EQ(memo->memoText(), expected);
    EXPECT_EQ(caret(), 1u);
}
