/*
 * Checks the memo's editing model without any widget: which key gives which command, how the caret
 * and selection move, how edits group into undo steps, and what a refused edit leaves behind.
 * Observer takes the part of the view that is asked before an edit and told after it, and Lines
 * takes the part that knows the rows. Model joins both to a MemoModel and turns text, caret and
 * anchor into one string, so a test compares a single value. Tables drive the key and motion
 * cases; the last test runs random edits against a plain list of states.
 */
#include "memo_model.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace porlak::memo;

namespace {

// Hears every change and can refuse edits, as the view does near its capacity.
struct Observer : TextObserver {
    // Read by mayEdit() at each request, so a test can switch it on after the model is set up.
    bool refuse = false;
    std::vector<std::size_t> lines;  // where each applied change began
    bool mayEdit(const std::vector<Edit>&) override { return !refuse; }
    void aboutToApply(const Edit&) override {}
    void applied(const Edit&, std::size_t line) override { lines.push_back(line); }
};

// Rows that are whole lines, pages of four rows, and x counted in units.
struct Lines : RowNavigator {
    // Must point at the model's tree before the first motion. Model's constructor sets it, so a
    // copied Model would still navigate the tree of the one it was copied from.
    const TextTree* text = nullptr;
    int page_moves = 0;
    std::size_t rowsAway(std::size_t pos, bool, int rows, double x, int* moved, bool* lands_after_row) override
    {
        auto line = std::int64_t(text->lineOf(pos));
        std::int64_t to = std::clamp<std::int64_t>(line + rows, 0, std::int64_t(text->lineCount()) - 1);
        *moved = int(std::abs(to - line));
        *lands_after_row = false;
        // Single line steps ask for one row, so only page moves count here.
        if (std::abs(rows) > 1)
            ++page_moves;
        // A short line caps x at its length: x = 3 on the line "a" lands after its one character.
        return text->lineStart(std::size_t(to)) + std::min(std::size_t(x), text->lineLength(std::size_t(to)));
    }
    std::size_t rowStart(std::size_t pos, bool) override { return text->lineStart(text->lineOf(pos)); }
    std::size_t rowEnd(std::size_t pos, bool, bool* lands_after_row) override
    {
        *lands_after_row = false;
        return text->lineEnd(text->lineOf(pos));
    }
    int pageRows() override { return 4; }
    // The inverse of how rowsAway() uses x: a caret three units into its line gives 3.0, which
    // leads back to the same column.
    double xOf(std::size_t pos, bool) override { return double(pos - text->lineStart(text->lineOf(pos))); }
};

struct Model {
    // Declared before the model, since members are built in this order and the model is given the
    // observer in its initializer.
    Observer observer;
    MemoModel model{observer};
    Lines lines;
    explicit Model(const std::u16string& text)
    {
        // The text goes straight into the tree, not through an edit, so it makes no undo step;
        // reset() must follow the assignment.
        model.text() = TextTree(text);
        model.reset();
        lines.text = &model.text();
    }
    // The text with the caret as "|" and, when something is selected, its other end as "[".
    std::u16string state() const
    {
        std::u16string text = model.text().text();
        std::size_t c = model.caret(), a = model.anchor();
        // The mark at the higher offset goes in first, so the lower offset still fits the text.
        // With the anchor at 4 and the caret at 1, "[" goes in at 4 and then "|" at 1. When both
        // are equal there is no selection and only "|" appears.
        if (a > c)
            text.insert(a, 1, u'[');
        text.insert(c, 1, u'|');
        if (a < c)
            text.insert(a, 1, u'[');
        return text;
    }
};

}  // namespace

// A key press and the command it must give; {} is the command of a key that has none.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    Command command;
};

class KeyTableTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTableTest, GivesTheCommandOfAKey)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(commandFor(c.key, c.modifiers), c.command) << std::hex << c.key << " " << c.modifiers;
}

// The keypad modifier must make no difference to a motion. Ctrl+Alt+Z must not undo although it
// contains Ctrl+Z.
INSTANTIATE_TEST_SUITE_P(
    MemoModel, KeyTableTest,
    testing::Values(KeyCase{Qt::Key_Right, Qt::NoModifier, {Command::Move, Motion::NextChar}},
                    KeyCase{Qt::Key_Right, Qt::KeypadModifier, {Command::Move, Motion::NextChar}},
                    KeyCase{Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, {Command::Select, Motion::PrevWord}},
                    KeyCase{Qt::Key_End, Qt::ControlModifier, {Command::Move, Motion::EndOfText}},
                    KeyCase{Qt::Key_PageDown, Qt::ShiftModifier, {Command::Select, Motion::NextPage}},
                    KeyCase{Qt::Key_Z, Qt::ControlModifier, {Command::Undo}},
                    KeyCase{Qt::Key_Y, Qt::ControlModifier, {Command::Redo}},
                    KeyCase{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {Command::Redo}},
                    KeyCase{Qt::Key_Insert, Qt::ShiftModifier, {Command::Paste}},
                    KeyCase{Qt::Key_Insert, Qt::ControlModifier, {Command::Copy}},
                    KeyCase{Qt::Key_Delete, Qt::ShiftModifier, {Command::Cut}},
                    KeyCase{Qt::Key_Backspace, Qt::ShiftModifier, {Command::DeletePrevious}},
                    KeyCase{Qt::Key_Backspace, Qt::ControlModifier, {Command::DeletePreviousWord}},
                    KeyCase{Qt::Key_Enter, Qt::KeypadModifier, {Command::NewLine}},
                    KeyCase{Qt::Key_Return, Qt::ShiftModifier, {Command::NewLine}},
                    // Keys that type, or do nothing here.
                    KeyCase{Qt::Key_A, Qt::NoModifier, {}}, KeyCase{Qt::Key_A, Qt::AltModifier, {}},
                    KeyCase{Qt::Key_Tab, Qt::NoModifier, {}}, KeyCase{Qt::Key_F10, Qt::NoModifier, {}},
                    KeyCase{Qt::Key_Z, Qt::AltModifier | Qt::ControlModifier, {}}));

struct MotionCase {
    const char16_t* text;
    std::size_t caret;
    // Applied in order to one model, so what a motion leaves behind, such as the remembered
    // column, reaches the next one.
    std::vector<std::pair<Motion, bool>> motions;  // with or without extending the selection
    const char16_t* expected;
};

class MotionTable : public testing::TestWithParam<MotionCase> {};

TEST_P(MotionTable, MovesTheCaretAndSelection)
{
    const MotionCase& c = GetParam();
    Model m(c.text);
    m.model.setCaret(c.caret, false);
    for (auto [motion, extend] : c.motions)
        m.model.move(motion, extend, m.lines);
    EXPECT_EQ(m.state(), c.expected);
}

// In "aaaa\na\naaaa" the caret starts at column 3, goes to offset 6 at the end of the short line,
// and then to 7 + 3 = 10, which needs the old column and not the column 1 it had in between. Up on
// the first line goes to the start of the text and Down on the last line to its end. A page of
// four rows moves three, from "a" to "d".
INSTANTIATE_TEST_SUITE_P(
    MemoModel, MotionTable,
    testing::Values(
        MotionCase{u"abc", 0, {{Motion::NextChar, false}, {Motion::NextChar, false}}, u"ab|c"},
        // A character and its selectors, and a surrogate pair, are one step.
        MotionCase{u"a\uFFFD\uFE00b", 1, {{Motion::NextChar, false}}, u"a\uFFFD\uFE00|b"},
        MotionCase{u"a\U0001F600b", 3, {{Motion::PrevChar, false}}, u"a|\U0001F600b"},
        MotionCase{u"foo bar baz", 0, {{Motion::NextWord, false}, {Motion::NextWord, false}}, u"foo bar |baz"},
        MotionCase{u"foo bar", 7, {{Motion::PrevWord, true}}, u"foo |bar["},
        // A selection collapses to its side without moving further.
        MotionCase{
            u"abcd", 1, {{Motion::NextChar, true}, {Motion::NextChar, true}, {Motion::NextChar, false}}, u"abc|d"},
        MotionCase{u"abcd", 3, {{Motion::PrevChar, true}, {Motion::PrevChar, false}}, u"ab|cd"},
        // Up and down keep to the column the caret came from.
        MotionCase{u"aaaa\na\naaaa", 3, {{Motion::NextLine, false}, {Motion::NextLine, false}}, u"aaaa\na\naaa|a"},
        MotionCase{u"ab\ncd", 1, {{Motion::PrevLine, false}}, u"|ab\ncd"},
        MotionCase{u"ab\ncd", 4, {{Motion::NextLine, true}}, u"ab\nc[d|"},
        MotionCase{u"a\nb\nc\nd\ne\nf", 0, {{Motion::NextPage, false}}, u"a\nb\nc\n|d\ne\nf"},
        MotionCase{u"ab\ncd", 4, {{Motion::StartOfLine, true}}, u"ab\n|c[d"},
        MotionCase{u"ab\ncd", 1, {{Motion::EndOfLine, false}}, u"ab|\ncd"},
        MotionCase{u"ab\ncd", 1, {{Motion::EndOfText, true}, {Motion::StartOfText, true}}, u"|a[b\ncd"}));

TEST(MemoModel, PageMovesAskTheRowsForAPage)
{
    Model m(u"a\nb\nc\nd\ne\nf\ng\nh");
    m.model.move(Motion::NextPage, false, m.lines);
    m.model.move(Motion::PrevPage, false, m.lines);
    // One call for each page move: the model asks for the whole distance at once and does not step
    // line by line.
    EXPECT_EQ(m.lines.page_moves, 2);
    EXPECT_EQ(m.model.caret(), 0u);
}

TEST(MemoModel, TypingIsOneStepUntilTheCaretMoves)
{
    Model m(u"");
    for (char16_t c : std::u16string(u"ab"))
        m.model.replaceSelection(TextTree(std::u16string(1, c)), EditKind::Typing);
    // Ends the run of typing, so "x" becomes a second step although its kind is Typing too.
    m.model.setCaret(0, false);
    m.model.replaceSelection(TextTree(std::u16string(u"x")), EditKind::Typing);
    EXPECT_EQ(m.state(), u"x|ab");
    ASSERT_TRUE(m.model.undo());
    // Undo also brings back the caret from before the edit, here 0.
    EXPECT_EQ(m.state(), u"|ab");
    ASSERT_TRUE(m.model.undo());
    EXPECT_EQ(m.state(), u"|");
    EXPECT_FALSE(m.model.undo());
    ASSERT_TRUE(m.model.redo());
    EXPECT_EQ(m.state(), u"ab|");
}

TEST(MemoModel, ARefusedEditChangesNothing)
{
    Model m(u"keep");
    m.model.select(1, 3);
    m.observer.refuse = true;
    EXPECT_FALSE(m.model.replaceSelection(TextTree(std::u16string(u"xyz")), EditKind::Other));
    EXPECT_FALSE(m.model.eraseSelectionOr(0, 0));
    EXPECT_EQ(m.state(), u"k[ee|p");
    EXPECT_FALSE(m.model.canUndo());
    // No applied() call came, so the refusal was heard before the text was touched.
    EXPECT_TRUE(m.observer.lines.empty());
}

TEST(MemoModel, MovingTheSelectionIsOneStep)
{
    Model m(u"one two three");
    m.model.select(4, 8);
    // The target counts in the text before the move: 13 is its end, and once the four units of
    // "two " are gone they land at 9.
    ASSERT_TRUE(m.model.moveSelection(13));
    EXPECT_EQ(m.state(), u"one three[two |");
    ASSERT_TRUE(m.model.undo());
    EXPECT_EQ(m.state(), u"one [two |three");
    // Selected backwards, with the anchor at 8 and the caret at 4; after the move the caret is at
    // the end of the moved text all the same.
    m.model.select(8, 4);
    ASSERT_TRUE(m.model.moveSelection(0));
    EXPECT_EQ(m.state(), u"[two |one three");
}

TEST(MemoModel, RandomEditsUndoAndRedoMatchAPlainHistory)
{
    // Each edit is a step of its own, so the history is the list of texts and carets.
    struct State {
        std::u16string text;
        std::size_t anchor, caret;
        bool operator==(const State&) const = default;
    };
    // A fixed seed gives the same edits on each run, so a failing round can be repeated.
    std::mt19937 random(13);
    std::u16string start;
    for (int i = 0; i < 120000; ++i)
        start.push_back(random() % 11 == 0 ? u'\n' : char16_t(u'a' + random() % 26));
    Model m(start);
    // The last entry of done is the present state, and the last entry of undone is the one the
    // next redo must give.
    std::vector<State> done{{start, 0, 0}}, undone;
    auto now = [&] { return State{m.model.text().text(), m.model.anchor(), m.model.caret()}; };
    for (int round = 0; round < 400; ++round) {
        std::size_t size = m.model.text().size();
        // 0 and 1 undo and 2 redoes; up to 5 replaces, 6 and 7 erase, 8 and 9 move. With nothing
        // to undo, 0 and 1 try a redo, and with nothing to redo either they replace.
        std::uint32_t pick = random() % 10;
        if (pick < 2 && done.size() > 1) {
            ASSERT_TRUE(m.model.undo());
            undone.push_back(done.back());
            done.pop_back();
            // Only the text is compared: undo returns to the selection made just before the edit,
            // while the recorded state holds the one left by the edit before that. After a redo
            // both must agree.
            ASSERT_EQ(now().text, done.back().text) << "round " << round;
            continue;
        }
        if (pick < 3 && !undone.empty()) {
            ASSERT_TRUE(m.model.redo());
            done.push_back(undone.back());
            undone.pop_back();
            ASSERT_EQ(now(), done.back()) << "round " << round;
            continue;
        }
        std::size_t a = random() % (size + 1);
        std::size_t length = random() % 8 == 0 ? random() % 40000 : random() % 10;
        std::size_t b = std::min(size, a + length);
        m.model.select(a, b);
        bool changed = false;
        if (pick < 6) {
            std::u16string text(random() % 8 == 0 ? 30000 : random() % 6, u'x');
            if (!text.empty())
                text[0] = u'\n';
            changed = m.model.replaceSelection(TextTree(text), EditKind::Other);
        } else if (pick < 8) {
            changed = m.model.eraseSelectionOr(a, b);
        } else {
            changed = a != b && m.model.moveSelection(random() % (size + 1));
        }
        // An edit that changed nothing, such as replacing an empty selection with empty text, must
        // not count as a step. A real one makes the undone states unreachable.
        if (changed) {
            done.push_back(now());
            undone.clear();
        }
    }
    while (done.size() > 1) {
        ASSERT_TRUE(m.model.undo());
        done.pop_back();
        ASSERT_EQ(now().text, done.back().text);
    }
    EXPECT_EQ(m.model.text().text(), start);
}
