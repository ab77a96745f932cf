/*
 * Checks a text tree, which holds its text in pieces, against a plain UTF-16 string given the same
 * edits. The randomized tests change tree and string side by side and compare sizes, text, line
 * tables and encoded sizes, so an edit added to one must be added to the other. Further tests
 * cover the rows each line takes: guessed from its length once trackRows is called, overridden by
 * setRows, and summed for lookups both ways. The rest cover shared copies, the builder, the tree's
 * height and what readStarts tells of each run. The generators start from fixed seeds, so adding
 * or dropping a draw changes the edits that follow it.
 */
#include "text_tree.h"

#include "codec/encoded_size.h"
#include "codec/shown_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

using porlak::memo::TextTree;

namespace {

// A line starts at 0 and after each break, so even an empty text has one line, and a text that
// ends in a break has an empty last line. "ab\n\ncd\n" gives 0, 3, 4, 7.
std::vector<std::size_t> lineStartsOf(const std::u16string& text)
{
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n')
            starts.push_back(i + 1);
    return starts;
}

// Every query of the tree agrees with a plain string holding the same text.
void expectMatches(const TextTree& tree, const std::u16string& model)
{
    // A fatal assertion leaves only this helper, not the test that called it. A caller that wants
    // to stop has to ask HasFatalFailure itself. Comparing sizes first also keeps the later
    // lookups within the text.
    ASSERT_EQ(tree.size(), model.size());
    ASSERT_EQ(tree.text(), model);
    ASSERT_EQ(tree.encodedSize(), porlak::cp932::encoded_size_bound(model));
    std::vector<std::size_t> starts = lineStartsOf(model);
    ASSERT_EQ(tree.lineCount(), starts.size());
    for (std::size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(tree.lineStart(line), starts[line]) << "line " << line;
        std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : model.size();
        ASSERT_EQ(tree.lineEnd(line), end) << "line " << line;
        ASSERT_EQ(tree.lineOf(starts[line]), line);
        // The position of a break belongs to the line it closes, not to the one it opens. On an
        // empty line, start and end are the same position.
        ASSERT_EQ(tree.lineOf(end), line);
    }
}

std::u16string randomText(std::mt19937& random, std::size_t length)
{
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) {
        // Of 16 draws one is a break, three are ASCII letters and twelve are kana, so lines run to
        // about 15 units and both one-byte and two-byte units turn up often.
        std::uint32_t pick = random() % 16;
        text.push_back(pick == 0  ? u'\n'
                       : pick < 4 ? char16_t(u'a' + random() % 26)
                                  : char16_t(0x3041 + random() % 80));
    }
    return text;
}

// Three draws in four give 0 to 11 units, one in eight up to 4999, and one in eight 5000 to
// 104999. Zero is possible, so empty inserts and removals are tried too.
std::size_t editLength(std::mt19937& random)
{
    // Mostly typing-sized, sometimes more than a piece.
    switch (random() % 8) {
    case 0:
        return 5000 + random() % 100000;
    case 1:
        return random() % 5000;
    default:
        return random() % 12;
    }
}

// The rows of a tracked tree add up wherever they are asked for, and every line has one
// at least.
void expectRowsAddUp(const TextTree& tree)
{
    std::int64_t sum = 0;
    for (std::size_t line = 0; line < tree.lineCount(); ++line) {
        ASSERT_GE(tree.rows(line), 1) << "line " << line;
        ASSERT_EQ(tree.rowsBefore(line), sum) << "line " << line;
        // Starts at a value no row can have, so a lookup that fails to write the offset is caught.
        // Row number sum is the first row of the line, hence the offset of 0.
        std::int64_t in_line = -1;
        ASSERT_EQ(tree.lineOfRow(sum, &in_line), line);
        ASSERT_EQ(in_line, 0);
        sum += tree.rows(line);
    }
    // Asked for after the walk, not before: reading a line's rows can replace a guess made at an
    // older width, which changes the total.
    ASSERT_EQ(tree.totalRows(), sum);
}

// A text with a few lines in it, longer than what is written into a piece in place.
std::u16string block(std::size_t length)
{
    std::u16string text;
    // Each line is 96 units and a break. The last line is left open: block(5000) has 51 breaks,
    // the last at 4946, and then 53 more units, so blocks set end to end join in the middle of a
    // line.
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(i % 97 == 96 ? u'\n' : char16_t(u'あ' + i % 80));
    return text;
}

}  // namespace

struct LineCase {
    const char16_t* text;
    // Where each line starts, in order; its size is also the expected line count.
    std::vector<std::size_t> starts;
    std::vector<std::size_t> line_of;  // the line of each position 0..size
};

class LineTable : public testing::TestWithParam<LineCase> {};

TEST_P(LineTable, FindsLinesAndTheLinesOfPositions)
{
    const LineCase& c = GetParam();
    TextTree tree{std::u16string(c.text)};
    ASSERT_EQ(tree.lineCount(), c.starts.size());
    for (std::size_t line = 0; line < c.starts.size(); ++line)
        EXPECT_EQ(tree.lineStart(line), c.starts[line]) << "line " << line;
    for (std::size_t pos = 0; pos < c.line_of.size(); ++pos)
        EXPECT_EQ(tree.lineOf(pos), c.line_of[pos]) << "position " << pos;
}

INSTANTIATE_TEST_SUITE_P(TextTree, LineTable,
                         testing::Values(LineCase{u"", {0}, {0}}, LineCase{u"\n", {0, 1}, {0, 1}},
                                         LineCase{u"ab", {0}, {0, 0, 0}}, LineCase{u"a\nb", {0, 2}, {0, 0, 1, 1}},
                                         LineCase{u"ab\n\ncd\n", {0, 3, 4, 7}, {0, 0, 0, 1, 2, 2, 2, 3}},
                                         LineCase{u"\n\n", {0, 1, 2}, {0, 1, 2}}));

TEST(TextTree, ReadsAcrossPieces)
{
    // Several pieces, so reads cross their edges.
    std::mt19937 random(1);
    std::u16string text = randomText(random, 200000);
    TextTree tree{text};
    // Positions on both sides of 32768, one just short of 65536, and one 10 units from the end,
    // where 40 units are asked for and both slice and substr give the 10 that are left.
    for (std::size_t pos : {0u, 32767u, 32768u, 65530u, 199990u}) {
        EXPECT_EQ(tree.slice(pos, 40), text.substr(pos, 40));
        EXPECT_EQ(tree.at(pos), text[pos]);
    }
    std::u16string pieces;
    // The second argument is the end of the range, not its length: 30000 to 70000 hands over 40000
    // units, in order, in as many calls as it takes.
    tree.read(30000, 70000, [&](std::u16string_view piece) { pieces.append(piece); });
    EXPECT_EQ(pieces, text.substr(30000, 40000));
    EXPECT_EQ(tree.slice(199990, 100), text.substr(199990));
}

TEST(TextTree, RandomEditsMatchAPlainString)
{
    std::mt19937 random(7);
    std::u16string model = randomText(random, 150000);
    TextTree tree{model};
    expectMatches(tree, model);

    for (int round = 0; round < 600; ++round) {
        // The size itself is included, so edits also land at the very end of the text.
        std::size_t pos = random() % (model.size() + 1);
        // 0 inserts a string, 1 inserts a tree built from one, 2 removes a range, 3 moves a range
        // and 4 copies it.
        std::uint32_t kind = random() % 5;
        if (kind == 0) {
            std::u16string piece = randomText(random, editLength(random));
            tree.insert(pos, piece);
            model.insert(pos, piece);
        } else if (kind == 1) {
            std::u16string piece = randomText(random, editLength(random));
            tree.insert(pos, TextTree(piece));
            model.insert(pos, piece);
        } else if (kind == 2) {
            // The range is cut to what is left after pos, so the tree is never asked to remove
            // past its end here.
            std::size_t length = std::min(model.size() - pos, editLength(random));
            tree.remove(pos, length);
            model.erase(pos, length);
        } else {
            // A range taken out (or copied) and put back elsewhere, sharing its pieces.
            std::size_t length = std::min(model.size() - pos, editLength(random));
            // Taken before the removal below, and it has to hold its text after the original has
            // let go of that range.
            TextTree part = tree.copy(pos, length);
            std::u16string text = model.substr(pos, length);
            if (kind == 3) {
                tree.remove(pos, length);
                model.erase(pos, length);
            }
            ASSERT_EQ(part.text(), text);
            ASSERT_EQ(part.encodedSize(), porlak::cp932::encoded_size_bound(text)) << "round " << round;
            // Drawn after the removal, because the text may be shorter by now and an older
            // position could lie past its end.
            std::size_t to = random() % (model.size() + 1);
            tree.insert(to, part);
            model.insert(to, text);
        }
        ASSERT_EQ(tree.size(), model.size()) << "round " << round;
        // The full comparison walks the whole text and each of its lines, so it runs once in 40
        // rounds; the size is compared in every round.
        if (round % 40 == 0)
            expectMatches(tree, model);
    }
    expectMatches(tree, model);
    std::size_t longest = [&] {
        std::vector<std::size_t> starts = lineStartsOf(model);
        std::size_t best = 0, best_length = 0;
        for (std::size_t line = 0; line < starts.size(); ++line) {
            std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : model.size();
            if (end - starts[line] > best_length) {
                best = line;
                best_length = end - starts[line];
            }
        }
        return best;
    }();
    EXPECT_EQ(tree.longestLine(), longest);

    // Emptying the tree must leave one empty line and a tree that still takes inserts.
    tree.remove(0, model.size());
    expectMatches(tree, u"");
    tree.insert(0, u"a\nb");
    expectMatches(tree, u"a\nb");
}

TEST(TextTree, ACopyKeepsItsTextWhileTheOriginalChanges)
{
    std::mt19937 random(3);
    std::u16string model = randomText(random, 120000);
    TextTree tree{model};
    // Both copies are made before the edits. Edits to the original must not show in them, and the
    // later edit of part must not show in whole, although the three may share pieces.
    TextTree whole = tree;
    TextTree part = tree.copy(1000, 90000);
    tree.insert(50000, u"changed");
    tree.remove(2000, 60000);
    tree.insert(0, TextTree(std::u16string(10000, u'x')));
    EXPECT_EQ(whole.text(), model);
    EXPECT_EQ(part.text(), model.substr(1000, 90000));
    part.insert(10, u"also");
    EXPECT_EQ(whole.text(), model);
}

TEST(TextTree, RowsOfUntouchedLinesSurviveEditsAndSumUp)
{
    std::mt19937 random(5);
    TextTree tree{randomText(random, 100000)};
    tree.trackRows(10);
    // Guesses come from the lengths.
    for (std::size_t line = 0; line < 50; ++line) {
        std::int64_t length = std::int64_t(tree.lineLength(line));
        // The length divided by the width, rounded up, with one row for an empty line: 23 units at
        // 10 a row take (23 + 9) / 10 = 3 rows.
        EXPECT_EQ(tree.rows(line), std::max<std::int64_t>(1, (length + 9) / 10)) << "line " << line;
    }
    for (int round = 0; round < 300; ++round) {
        std::size_t lines = tree.lineCount();
        for (int i = 0; i < 5; ++i) {
            std::size_t line = random() % lines;
            tree.setRows(line, 1 + random() % 7);
        }
        std::vector<std::int64_t> before(lines);
        for (std::size_t line = 0; line < lines; ++line)
            before[line] = tree.rows(line);

        std::size_t pos = random() % (tree.size() + 1);
        std::size_t length = std::min(tree.size() - pos, editLength(random));
        // Both lines are looked up before the edit. Those from first to last may be joined, split
        // or guessed again, so their rows are not compared; the lines outside that span must keep
        // theirs.
        std::size_t first = tree.lineOf(pos), last = tree.lineOf(pos + length);
        std::u16string inserted = randomText(random, random() % 3 == 0 ? editLength(random) : 0);
        TextTree removed = tree.copy(pos, length);
        tree.remove(pos, length);
        if (random() % 2 && !removed.empty())
            tree.insert(pos, removed);  // comes back with the rows it had
        else
            tree.insert(pos, inserted);
        std::size_t now_lines = tree.lineCount();
        std::size_t tail = lines - last - 1;  // lines after the edited ones keep their rows
        for (std::size_t line = 0; line < first; ++line)
            ASSERT_EQ(tree.rows(line), before[line]) << "round " << round << " line " << line;
        for (std::size_t k = 1; k <= tail; ++k)
            ASSERT_EQ(tree.rows(now_lines - k), before[lines - k]) << "round " << round;

        if (round % 30 == 0) {
            std::int64_t sum = 0;
            for (std::size_t line = 0; line < now_lines; ++line) {
                ASSERT_EQ(tree.rowsBefore(line), sum);
                std::int64_t in_line = -1;
                ASSERT_EQ(tree.lineOfRow(sum, &in_line), line);
                ASSERT_EQ(in_line, 0);
                // The last row of a line still belongs to it, at offset rows - 1; one row further
                // would be the next line.
                ASSERT_EQ(tree.lineOfRow(sum + tree.rows(line) - 1, &in_line), line);
                ASSERT_EQ(in_line, tree.rows(line) - 1);
                sum += tree.rows(line);
            }
            ASSERT_EQ(tree.totalRows(), sum);
        }
    }
    tree.untrackRows();
    EXPECT_EQ(tree.totalRows(), std::int64_t(tree.lineCount()));
    EXPECT_EQ(tree.rowsBefore(7), 7);
}

TEST(TextTree, ANewWidthGuessesOnlyTheLinesAWalkReaches)
{
    // Lines of 30 units: 3 rows at 10 a row, 6 at 5. Far lines keep their 3 until reached,
    // and the sums stay those of what every line carries.
    std::u16string text;
    for (int line = 0; line < 20000; ++line)
        text += std::u16string(30, u'x') + u'\n';
    TextTree tree{text};
    tree.trackRows(10);
    const std::int64_t lines = std::int64_t(tree.lineCount());
    // 20000 full lines of 3 rows, and the empty line after the last break with its one row: 60001.
    ASSERT_EQ(tree.totalRows(), 3 * (lines - 1) + 1);
    tree.setRows(5, 2);
    tree.trackRows(5);
    // Reading this line is what has it guessed again at the new width; trackRows alone leaves the
    // old rows in place.
    EXPECT_EQ(tree.rows(10000), 6);
    // One piece of about a thousand lines guessed again, line 5 still at 2.
    const std::int64_t total = tree.totalRows();
    EXPECT_GT(total, 3 * (lines - 1) + 100);
    EXPECT_LT(total, 3 * (lines - 1) + 3 * 2000);
    expectRowsAddUp(tree);
    // The walk over every line has reached them all, the line set at the old width too.
    EXPECT_EQ(tree.rows(5), 6);
    EXPECT_EQ(tree.totalRows(), 6 * (lines - 1) + 1);

    // Untracked and tracked again, every line is guessed at once; edits made meanwhile
    // leave no rows behind.
    tree.untrackRows();
    EXPECT_EQ(tree.totalRows(), lines);
    tree.insert(31 * 3, u"\n\n");
    tree.remove(0, 31);
    tree.trackRows(10);
    EXPECT_EQ(tree.totalRows(), 3 * (lines - 2) + 2 + 1);
    expectRowsAddUp(tree);
}

TEST(TextTree, RowsGoPastTwoToThe24PerLineAndPastIntMaxInAll)
{
    // One row a unit for a line longer than 2^24 units; then lines set to billions of
    // rows each, past what an int counts.
    std::u16string text(std::size_t(1) << 24 | 7, u'x');
    text += u"\nab\ncd\nef";
    TextTree tree{text};
    tree.trackRows(1);
    EXPECT_EQ(tree.rows(0), (std::int64_t(1) << 24) + 7);
    const std::int64_t many = 3'000'000'000;
    tree.setRows(0, many);
    tree.setRows(2, many);
    EXPECT_EQ(tree.rows(0), many);
    EXPECT_EQ(tree.rowsBefore(2), many + 2);
    EXPECT_EQ(tree.totalRows(), 2 * many + 2 + 2);
    std::int64_t in_line = -1;
    EXPECT_EQ(tree.lineOfRow(many - 1, &in_line), 0u);
    EXPECT_EQ(in_line, many - 1);
    EXPECT_EQ(tree.lineOfRow(many + 2 + 2'500'000'000, &in_line), 2u);
    EXPECT_EQ(in_line, 2'500'000'000);
    EXPECT_EQ(tree.lineOfRow(2 * many + 3, &in_line), 3u);
    EXPECT_EQ(in_line, 1);
    // No line takes more rows than 32 bits count, nor fewer than one.
    tree.setRows(1, std::int64_t(1) << 40);
    EXPECT_EQ(tree.rows(1), std::int64_t(UINT32_MAX));
    tree.setRows(1, 0);
    EXPECT_EQ(tree.rows(1), 1);
}

TEST(TextTree, RowsPastTheEndBelongToTheLastLine)
{
    TextTree tree{std::u16string(u"aaaa\nbbbbbbbb")};
    tree.trackRows(4);
    // At 4 units a row the first line takes 1 row and the second 2. A row past the end gives the
    // last row of the last line, and a negative one gives the first row of the first line.
    EXPECT_EQ(tree.totalRows(), 3);
    std::int64_t in_line = -1;
    EXPECT_EQ(tree.lineOfRow(2, &in_line), 1u);
    EXPECT_EQ(in_line, 1);
    EXPECT_EQ(tree.lineOfRow(99, &in_line), 1u);
    EXPECT_EQ(in_line, 1);
    EXPECT_EQ(tree.lineOfRow(-5, &in_line), 0u);
    EXPECT_EQ(in_line, 0);
}

TEST(TextTree, ACopyOfATrackedTreeTakesEditsAndComesBack)
{
    // Copies from the start, the middle and up to the end; one short enough to be written
    // into a piece when it comes back, which guesses its rows again.
    const std::u16string text = block(60000);
    struct Copy {
        std::size_t pos, length;
        std::int64_t rows_back;
    };
    for (auto [pos, length, rows_back] :
         {Copy{0, 20000, 9}, Copy{1000, 30000, 9}, Copy{50000, 10000, 9}, Copy{5000, 1000, 14}}) {
        TextTree tree{text};
        tree.trackRows(7);
        TextTree part = tree.copy(pos, length);
        std::u16string model = text.substr(pos, length);
        // A copy takes the width along with the text, so its rows can be set without calling
        // trackRows on it.
        EXPECT_EQ(part.unitsPerRow(), 7);
        part.insert(50, u"\n\n\n");
        model.insert(50, u"\n\n\n");
        // Removes 40 to 340, which takes out the three breaks just put in at 50 and cuts across
        // more of the text.
        part.remove(40, 300);
        model.erase(40, 300);
        part.setRows(1, 9);
        expectMatches(part, model);
        expectRowsAddUp(part);
        const std::size_t middle = tree.size() / 2;
        tree.insert(middle, part);
        expectRowsAddUp(tree);
        EXPECT_EQ(tree.rows(tree.lineOf(middle) + 1), rows_back) << "from " << pos;
    }
}

// Trees and copies of copies, each edited, against plain strings; some trees track rows.
// PORLAK_TEXT_TREE_STEPS runs it longer.
TEST(TextTree, CopiesOfCopiesMatchPlainStrings)
{
    const char* asked = std::getenv("PORLAK_TEXT_TREE_STEPS");
    const long steps = asked ? std::atol(asked) : 200000;
    std::mt19937 random(11);
    struct Text {
        TextTree tree;
        std::u16string model;
    };
    std::vector<Text> texts(6);
    for (Text& t : texts) {
        t.model = randomText(random, 20000);
        t.tree = TextTree(t.model);
    }
    for (long step = 0; step < steps; ++step) {
        Text& t = texts[random() % texts.size()];
        // May be the same text as t. The cases below therefore take their copy in full before they
        // change or replace t.
        Text& other = texts[random() % texts.size()];
        std::size_t pos = random() % (t.model.size() + 1);
        std::size_t length = std::min(t.model.size() - pos, editLength(random) / 4);
        switch (random() % 9) {
        case 0:
        case 1: {
            std::u16string added = randomText(random, editLength(random) / 4);
            t.tree.insert(pos, added);
            t.model.insert(pos, added);
            break;
        }
        case 2:
        case 3:
            t.tree.remove(pos, length);
            t.model.erase(pos, length);
            break;
        case 4: {
            // A copy of a range of another text (or of this one) takes this text's place.
            std::size_t from = random() % (other.model.size() + 1);
            std::size_t taken = std::min(other.model.size() - from, editLength(random));
            Text copied{other.tree.copy(from, taken), other.model.substr(from, taken)};
            t = std::move(copied);
            break;
        }
        case 5: {
            std::size_t from = random() % (other.model.size() + 1);
            std::size_t taken = std::min(other.model.size() - from, editLength(random));
            TextTree part = other.tree.copy(from, taken);
            std::u16string text = other.model.substr(from, taken);
            t.tree.insert(pos, part);
            t.model.insert(pos, text);
            break;
        }
        case 6:
            // Inserts outweigh removals over a long run; halving a text once it passes 400000
            // units keeps the strings and the full checks affordable.
            if (t.model.size() > 400000) {
                t.tree.remove(0, t.model.size() / 2);
                t.model.erase(0, t.model.size() / 2);
            }
            break;
        case 7:
            if (random() % 3 == 0)
                t.tree.untrackRows();
            else
                t.tree.trackRows(1 + random() % 40);
            break;
        default:
            // Rows are set only on a tree that tracks them; a width of 0 means that it does not.
            if (t.tree.unitsPerRow() > 0)
                t.tree.setRows(random() % t.tree.lineCount(), 1 + random() % 9);
            break;
        }
        ASSERT_EQ(t.tree.size(), t.model.size()) << "step " << step;
        if (step % 500 == 0) {
            for (const Text& each : texts) {
                expectMatches(each.tree, each.model);
                expectRowsAddUp(each.tree);
            }
            // The assertions in the two helpers end only the helper, so without this test the loop
            // would go on through the remaining steps after a mismatch.
            if (HasFatalFailure())
                FAIL() << "step " << step;
        }
    }
}

// A new tree counts its bytes eight units at a time: every unit at the edge of a weight,
// alone and in a mix, weighs what the codec counts.
TEST(TextTree, ANewTextWeighsWhatTheCodecCounts)
{
    const std::u16string edges{0x0000, 0x007F, 0x0080, u'\n',  u'\r',  0x00A5, 0xD7FF, 0xD800, 0xDBFF,
                               0xDC00, 0xDFFF, 0xE000, 0xFDFF, 0xFE00, 0xFE0F, 0xFE10, 0xFF60, 0xFF61,
                               0xFF9F, 0xFFA0, 0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF, 0x3042};
    for (char16_t unit : edges) {
        // 19 units make two groups of eight and three left over, so the same unit is weighed both
        // in a group and in the remainder.
        const std::u16string text(19, unit);
        EXPECT_EQ(TextTree(text).encodedSize(), porlak::cp932::encoded_size_bound(text)) << int(unit);
    }
    std::mt19937 random(3);
    std::u16string mix;
    for (int i = 0; i < 100000; ++i)
        mix.push_back(edges[random() % edges.size()]);
    EXPECT_EQ(TextTree(mix).encodedSize(), porlak::cp932::encoded_size_bound(mix));
}

// Units of every weight: a surrogate pair (none), ASCII and half-width katakana (one), a
// line break and kana (two).
TEST(TextTree, ABuiltTextWeighsWhatItsPartsWeigh)
{
    std::mt19937 random(5);
    // Six units, the last two being the surrogate pair. The loop starts at one of the first four
    // and takes one to three, so the source also has high surrogates without their low half.
    const std::u16string units = u"a\uFF71\n\u3042\U0001F600";
    std::u16string source;
    while (source.size() < 200000)
        source.append(units.substr(random() % 4, 1 + random() % 3));
    const TextTree tree{source};
    for (int round = 0; round < 20; ++round) {
        // Works from the source tree and takes plain text and ranges of that tree in any mix. A
        // range is given as from and to, while the string model needs a start and a length.
        TextTree::Builder builder(tree);
        std::u16string model;
        for (int step = 0; step < 12; ++step) {
            const std::size_t from = random() % source.size();
            const std::size_t to = std::min(source.size(), from + editLength(random));
            if (random() % 3 == 0) {
                builder.append(std::u16string_view(source).substr(from, to - from));
            } else {
                builder.append(tree, from, to);
            }
            model.append(source, from, to - from);
        }
        const TextTree built = builder.finish();
        ASSERT_EQ(built.text(), model) << "round " << round;
        ASSERT_EQ(built.encodedSize(), porlak::cp932::encoded_size_bound(model)) << "round " << round;
    }
}

TEST(TextTree, PastingOneBlockOverAndOverKeepsTheTreeShallow)
{
    // The same shared nodes pasted again and again, at the end, at the start and in the
    // middle, and the text pasted into itself.
    const TextTree pasted{block(5000)};
    TextTree tree;
    std::mt19937 random(2);
    for (int i = 0; i < 30000; ++i) {
        std::size_t pos = i % 3 == 0 ? tree.size() : i % 3 == 1 ? 0 : random() % (tree.size() + 1);
        // Rounded down to a multiple of 5000, so a paste never splits an earlier block. The text
        // stays a row of whole blocks, which is why the slice below, at a multiple of 5000, must
        // equal one block.
        tree.insert(pos - pos % 5000, pasted);
    }
    EXPECT_EQ(tree.size(), 30000u * 5000);
    // Each block brings 51 breaks, and the open end of one runs on into the next, so only a single
    // line is added for the whole text.
    EXPECT_EQ(tree.lineCount(), 30000u * (5000 / 97) + 1);
    EXPECT_EQ(tree.slice(77777 * 5000 % tree.size(), 5000), pasted.text());
    const double levels = std::log2(30000.0);
    // About 14.9 levels would do for 30000 blocks in a balanced binary tree; the test allows four
    // times that, or 59.
    EXPECT_LE(double(tree.height()), 4 * levels);

    TextTree doubled = pasted;
    for (int i = 0; i < 15; ++i) {
        // A separate copy, so the tree being changed is not also the one being inserted. Each
        // round doubles the text: 15 rounds make 5000 * 32768 units.
        const TextTree again = doubled;
        doubled.insert(5000 * (random() % (doubled.size() / 5000 + 1)), again);
    }
    EXPECT_EQ(doubled.size(), 5000u << 15);
    EXPECT_LE(double(doubled.height()), 4 * 15.0);
}

namespace {

// The runs readStarts hands over [from, to) cover it in order, and every one it calls
// plain holds only units that start characters.
void expectStartsTold(const TextTree& tree, const std::u16string& model, std::size_t from, std::size_t to,
                      const std::string& where)
{
    std::size_t pos = from;
    tree.readStarts(from, to, [&](std::size_t length, bool all_start) {
        const bool plain = porlak::all_units_start_characters(std::u16string_view(model).substr(pos, length));
        // Checked one way only: a run of plain units may be reported as not plain, which costs
        // nothing but speed, while a run called plain must be so.
        EXPECT_TRUE(plain || !all_start) << where << " run at " << pos;
        pos += length;
    });
    // The end of the range may lie past the text; the runs then have to stop at its end.
    EXPECT_EQ(pos, std::min(to, model.size())) << where;
}

}  // namespace

// Each unit that may start no character, and its neighbours that always start one, at
// places a piece's vector loop and its tail both reach.
TEST(TextTree, TellsWhetherAPieceHoldsOnlyUnitsThatStartCharacters)
{
    // 0xDB40 is a high surrogate and yet belongs here: it opens the pairs for U+E0000 to U+E03FF,
    // where variation selectors lie. Its neighbours 0xDB3F and 0xDB41 are in the other list.
    const char16_t hiding[] = {0xDC00, 0xDDEF, 0xDFFF, 0xFE00, 0xFE0F, 0xDB40};
    const char16_t starting[] = {u'a',   u'\n',  0x65E5, 0xD7FF, 0xD800, 0xDB3F,
                                 0xDB41, 0xDBFF, 0xFDFF, 0xFE10, 0xFF61, 0xFFFD};
    for (bool hides : {true, false})
        for (char16_t unit : hides ? std::u16string_view(hiding, std::size(hiding))
                                   : std::u16string_view(starting, std::size(starting)))
            for (std::size_t at : {0, 7, 8, 63, 64, 69}) {
                std::u16string text(70, u'x');
                text[at] = unit;
                TextTree tree{text};
                std::vector<bool> told;
                tree.readStarts(0, text.size(), [&](std::size_t, bool all_start) { told.push_back(all_start); });
                // A text of 70 units is handed over in one run, so the single answer has to
                // account for the odd unit wherever it stands.
                ASSERT_EQ(told.size(), 1u);
                EXPECT_EQ(told[0], !hides) << std::hex << unsigned(unit) << " at " << std::dec << at;
            }
}

// What readStarts tells stays true through typing, cuts, removals and shared copies.
TEST(TextTree, WhatItTellsOfPiecesSurvivesEdits)
{
    std::mt19937 random(11);
    std::u16string model = randomText(random, 150000);
    TextTree tree{model};
    // The random text has only letters, breaks and kana, so some run must be called plain. Without
    // this check a tree that never says so would pass all the rounds below.
    bool any_plain = false;
    tree.readStarts(0, model.size(), [&](std::size_t, bool all_start) { any_plain |= all_start; });
    EXPECT_TRUE(any_plain);
    // Half of the texts that are not empty get one unit that starts no character, a variation
    // selector or a lone low surrogate, so plain runs and others meet and split as the edits go
    // on.
    auto some_text = [&] {
        std::u16string text = randomText(random, editLength(random));
        if (!text.empty() && random() % 2)
            text[random() % text.size()] = random() % 2 ? u'\uFE00' : u'\xDC00';
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        std::size_t pos = random() % (model.size() + 1);
        std::uint32_t kind = random() % 4;
        if (kind == 0) {
            std::u16string text = some_text();
            tree.insert(pos, text);
            model.insert(pos, text);
        } else if (kind == 1) {
            std::size_t length = std::min(model.size() - pos, editLength(random));
            tree.remove(pos, length);
            model.erase(pos, length);
        } else {
            std::size_t length = std::min(model.size() - pos, editLength(random));
            TextTree part = tree.copy(pos, length);
            std::size_t to = random() % (model.size() + 1);
            tree.insert(to, part);
            model.insert(to, model.substr(pos, length));
        }
        const std::string where = "round " + std::to_string(round);
        expectStartsTold(tree, model, 0, model.size(), where);
        std::size_t from = random() % (model.size() + 1);
        // A range from a random position, which may be the very end, and up to 69999 units long,
        // so it can begin and stop inside a piece or reach past the text.
        expectStartsTold(tree, model, from, from + random() % 70000, where + " from " + std::to_string(from));
    }
    ASSERT_EQ(tree.text(), model);
}
