/*
 * Checks searching and replacing in a TextTree, first with tables of small cases, then with random
 * texts whose trees have been cut into many pieces. The random search test takes matchAt, tried at
 * each position, as the reference that findFirst, findLast and findEach must agree with. FindRun
 * and ReplaceAll work in steps, so the tests call step until it returns true and read the results
 * after that. The last test carries a replacement into a MemoModel and checks its text, its rows,
 * and that one undo takes it all back.
 */
#include "memo_model.h"
#include "text_replace.h"
#include "text_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace porlak::memo;

namespace {

// The first flag makes case count and the second makes width count. With neither set, FIND, find
// and ＦＩＮＤ are the same text to the search.
constexpr SearchOptions kFolded{};
constexpr SearchOptions kCase{true, false};
constexpr SearchOptions kWidth{false, true};
constexpr SearchOptions kExact{true, true};

// Searches the whole text forwards. The tree lives only for this call, which is enough because a
// Match holds positions.
std::optional<Match> first(const std::u16string& text, const std::u16string& pattern, SearchOptions options)
{
    const TextTree tree(text);
    return findFirst(tree, SearchPattern(pattern, options), 0, tree.size());
}

// An empty match means that nothing may be found. A text must not hold more than one match, since
// the test expects the first and the last to be the same.
struct SearchCase {
    const char* name;
    std::u16string text, pattern;
    SearchOptions options;
    std::optional<Match> match;
};

TEST(TextSearch, ComparesCharactersAsTheOptionsSay)
{
    // A match is a half-open range in UTF-16 units of the text, not of the pattern: ガッツ has three
    // units but matches all four of ｶﾞｯﾂ, so the range is 0 to 4. The range also takes in a
    // selector that goes with the last character, as in ≒\U000E01EF, where the one-unit pattern ≒
    // gives 1 to 4.
    const std::optional<Match> none;
    // clang-format off
    const SearchCase cases[] = {
        {"case folded", u"FIND", u"find", kFolded, Match{0, 4}},
        {"case kept", u"Find find", u"find", kCase, Match{5, 9}},
        {"full-width Latin as ASCII", u"ＦＩＮＤ", u"find", kFolded, Match{0, 4}},
        {"full-width Latin kept apart by width", u"ＦＩＮＤ", u"find", kWidth, none},
        {"full-width Latin folds its case", u"ＦＩＮＤ", u"ｆｉｎｄ", kWidth, Match{0, 4}},
        {"width folded, case kept", u"ＦＩＮＤ", u"FIND", kCase, Match{0, 4}},
        {"width folded, case kept, other case", u"ＦＩＮＤ", u"find", kCase, none},
        {"Greek folds its case", u"ΑΒΓ", u"αβγ", kFolded, Match{0, 3}},
        {"half-width kana as full-width", u"ｶﾀｶﾅ", u"カタカナ", kFolded, Match{0, 4}},
        {"full-width kana as half-width", u"カタカナ", u"ｶﾀｶﾅ", kFolded, Match{0, 4}},
        {"half-width kana kept apart by width", u"ｶﾀｶﾅ", u"カタカナ", kWidth, none},
        {"voiced half-width kana is one character", u"ｶﾞｯﾂ", u"ガッツ", kFolded, Match{0, 4}},
        {"semi-voiced from full-width", u"パン", u"ﾊﾟﾝ", kFolded, Match{0, 2}},
        {"ｳﾞ is ヴ", u"ｳﾞｧ", u"ヴァ", kFolded, Match{0, 3}},
        {"never half of ｶﾞ", u"ｶﾞ", u"ｶ", kFolded, none},
        {"never half of ｶﾞ by width", u"ｶﾞ", u"ｶ", kExact, none},
        {"ｶﾞ by width", u"xｶﾞ", u"ｶﾞ", kExact, Match{1, 3}},
        {"ｶﾞ by width is not ガ", u"ｶﾞ", u"ガ", kExact, none},
        {"katakana is not hiragana", u"カタカナ", u"かたかな", kFolded, none},
        {"hiragana is not katakana", u"ひらがな", u"ヒラガナ", kFolded, none},
        {"the full-width space as a space", u"a\u3000b", u"a b", kFolded, Match{0, 3}},
        {"the full-width space by width", u"a\u3000b", u"a b", kWidth, none},
        {"a voiced mark belongs to any character", u"aﾞb", u"a", kFolded, none},
        {"with its voiced mark", u"aﾞb", u"aﾞ", kFolded, Match{0, 2}},
        {"a voiced mark at a line's start", u"x\nﾞ", u"ﾞ", kExact, Match{2, 3}},
        {"a mark is never a typed U+FFFD", u"x\uFFFD\uFE05y", u"\uFFFD", kFolded, none},
        {"nor one of a high byte", u"x\uFFFD\U000E0170y", u"\uFFFD", kExact, none},
        {"nor its selector", u"x\uFFFD\uFE05y", u"\uFE05", kExact, none},
        {"the same mark matches", u"ab\uFFFD\uFE05y", u"b\uFFFD\uFE05", kFolded, Match{1, 4}},
        {"the mark of another byte does not", u"x\uFFFD\uFE05y", u"x\uFFFD\uFE06y", kFolded, none},
        {"a U+FFFD pasted from elsewhere is a character", u"x\uFFFDy", u"\uFFFD", kFolded, Match{1, 2}},
        {"a duplicate code's selector goes with its character", u"a≒\U000E01EFb", u"≒", kExact, Match{1, 4}},
        {"and does not stop a match", u"a≒\U000E01EFb", u"≒b", kExact, Match{1, 5}},
        {"a selector in the pattern changes nothing", u"a≒b", u"≒\U000E01EF", kExact, Match{1, 2}},
        {"a surrogate pair", u"a😀b", u"😀b", kFolded, Match{1, 4}},
        {"never half of a pair", u"a😀b", u"\xD83D", kExact, none},
        {"an empty pattern", u"abc", u"", kFolded, none},
    };
    // clang-format on
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first(c.text, c.pattern, c.options), c.match);
        const TextTree tree(c.text);
        const SearchPattern pattern(c.pattern, c.options);
        EXPECT_EQ(findLast(tree, pattern, 0, tree.size()), c.match) << "backwards";
        // matchAt tests a single start and returns the end of the match there, so it must give the
        // same end as the searches did.
        if (c.match) {
            EXPECT_EQ(matchAt(tree, pattern, c.match->from), c.match->to);
        }
    }
}

// The anchor and the caret are the two ends of the selection, in either order, and are equal when
// nothing is selected. The wrapped flag is also expected when the search has gone round the text
// without finding a match.
struct RunCase {
    const char* name;
    std::u16string text;
    std::size_t anchor, caret;
    bool backwards;
    std::optional<Match> match;
    bool wrapped;
};

// A selection that is itself a match is passed over whichever end the caret is at: with 3 to 5
// selected, forwards gives 6. Any other selection counts only by its caret: with 2 and 4 as its
// ends, a caret at 4 gives 6 and a caret at 2 gives 3.
TEST(TextSearch, FindNextAndPreviousStartAtTheCaretAndGoRoundTheEnds)
{
    const std::u16string three = u"ab ab ab";  // matches at 0, 3 and 6
    // clang-format off
    const RunCase cases[] = {
        {"a match at the caret counts", three, 0, 0, false, Match{0, 2}, false},
        {"the next one after the caret", three, 1, 1, false, Match{3, 5}, false},
        {"with a match selected, the one after it", three, 3, 5, false, Match{6, 8}, false},
        {"also when the caret is at its start", three, 5, 3, false, Match{6, 8}, false},
        {"past the last, from the start", three, 6, 8, false, Match{0, 2}, true},
        {"another selection: from the caret", three, 2, 4, false, Match{6, 8}, false},
        {"another selection, caret first", three, 4, 2, false, Match{3, 5}, false},
        {"from inside a match, the next", three, 4, 4, false, Match{6, 8}, false},
        {"backwards from the caret", three, 4, 4, true, Match{3, 5}, false},
        {"backwards, a match at the caret is after it", three, 3, 3, true, Match{0, 2}, false},
        {"backwards from a selected match", three, 3, 5, true, Match{0, 2}, false},
        {"before the first, from the end", three, 0, 2, true, Match{6, 8}, true},
        {"the only match found again", u"xx ab xx", 3, 5, false, Match{3, 5}, true},
        {"and backwards", u"xx ab xx", 3, 5, true, Match{3, 5}, true},
        {"none", u"xx xx", 0, 0, false, std::nullopt, true},
    };
    // clang-format on
    const SearchPattern pattern(u"ab", kFolded);
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The outcome must not depend on how the work is cut up. A step of one unit is shorter
        // than the pattern, so a match has to be found across steps, while 1000 units cover any of
        // these texts at once.
        for (std::size_t units : {std::size_t(1), std::size_t(3), std::size_t(1000)}) {
            FindRun run(TextTree(c.text), pattern, c.anchor, c.caret, c.backwards);
            int steps = 0;
            // The texts have at most eight units, so a run that needs 100 steps is not coming to
            // an end; the limit makes it fail instead of hang.
            while (!run.step(units))
                ASSERT_LT(++steps, 100);
            EXPECT_EQ(run.match(), c.match) << units << " units a step";
            EXPECT_EQ(run.wrapped(), c.wrapped) << units << " units a step";
        }
    }
}

// Characters that the search treats otherwise than plain ones, for random texts.
std::u16string randomText(std::mt19937& random, std::size_t length)
{
    // clang-format off
    static const std::u16string kUnits[] = {
        u"a", u"A", u"ａ", u"ｶ", u"ﾞ", u"ガ", u"カ", u"\uFFFD\uFE05", u"\uFFFD\U000E0170", u"\uFFFD",
        u"≒\U000E01EF", u"≒", u"😀", u"\xD83D", u"\n", u"b", u"\uFE00", u"x",
    };
    // clang-format on
    std::u16string text;
    // Units go in whole, so the text can end up longer than asked, by 199 units at most when a run
    // of selectors comes last.
    while (text.size() < length) {
        if (random() % 500 == 0)
            text.append(200, u'\uFE01');  // a run of selectors longer than any window's margin
        else
            text += kUnits[random() % std::size(kUnits)];
    }
    return text;
}

// A tree of the text in pieces of every size: copies of parts of it inserted and removed
// again, which cuts the pieces where they went.
TextTree inPieces(const std::u16string& text, std::mt19937& random)
{
    TextTree tree(text);
    for (int i = 0; i < 40; ++i) {
        // The length is at most 7096, and the text must be longer than that: the subtraction below
        // is unsigned and its result is a divisor.
        const std::size_t length = 4097 + random() % 3000;
        const std::size_t from = random() % (tree.size() - length), at = random() % tree.size();
        // The copy goes in at the same place and with the same length as the removal that follows,
        // so the text comes out unchanged and only the division into pieces differs.
        tree.insert(at, tree.copy(from, length));
        tree.remove(at, length);
    }
    return tree;
}

TEST(TextSearch, FindsInAnyPiecesWhatAMatchAtEachStartFinds)
{
    std::mt19937 random(7);
    const std::u16string text = randomText(random, 60000);
    const TextTree tree = inPieces(text, random);
    // The expected matches are only worth comparing if the cutting left the text as it was.
    ASSERT_EQ(tree.text(), text);
    const std::u16string patterns[] = {u"a", u"ab", u"ｶﾞ", u"\uFFFD\uFE05", u"≒a", u"😀x", u"aAａ", u"カ"};
    for (const std::u16string& text_pattern : patterns)
        for (SearchOptions options : {kFolded, kExact}) {
            SCOPED_TRACE(std::string(text_pattern.begin(), text_pattern.end()));
            const SearchPattern pattern(text_pattern, options);
            // All matches by trying each start, overlapping ones included. This is slow but does
            // not depend on how a search moves through the pieces.
            std::vector<Match> every;
            for (std::size_t pos = 0; pos < tree.size(); ++pos)
                if (std::optional<std::size_t> end = matchAt(tree, pattern, pos))
                    every.push_back({pos, *end});
            // With no match at all, the comparisons below would hold without testing anything.
            ASSERT_FALSE(every.empty());
            std::vector<Match> each;
            std::size_t after = 0;
            // The text is searched in windows of 7919 units. What one call returns goes into the
            // next as the place where matches may begin again, so a match that crosses a window's
            // edge also keeps overlapping ones out of the next window.
            for (std::size_t from = 0; from < tree.size(); from += 7919)
                after = findEach(tree, pattern, from, from + 7919, after, [&](Match m) { each.push_back(m); });
            // The reference for findEach: from left to right, a match is kept only if it starts at
            // or after the end of the last one kept. Of matches at 0 to 3 and 1 to 4, only the
            // first stays.
            std::vector<Match> apart;
            for (const Match& m : every)
                if (apart.empty() || m.from >= apart.back().to)
                    apart.push_back(m);
            EXPECT_EQ(each, apart);
            for (std::size_t k = 0; k < 50; ++k) {
                const std::size_t from = random() % tree.size(), to = from + random() % 20000;
                // Only the start of a match has to lie in the range; its end may be past it. The
                // range itself may also run past the end of the text.
                auto in = [&](const Match& m) { return m.from >= from && m.from < to; };
                auto it = std::find_if(every.begin(), every.end(), in);
                auto last = std::find_if(every.rbegin(), every.rend(), in);
                EXPECT_EQ(findFirst(tree, pattern, from, to),
                          it == every.end() ? std::nullopt : std::optional<Match>(*it));
                EXPECT_EQ(findLast(tree, pattern, from, to),
                          last == every.rend() ? std::nullopt : std::optional<Match>(*last));
            }
        }
}

struct ReplaceCase {
    const char* name;
    std::u16string text, pattern, replacement;
    SearchOptions options;
    std::u16string result;
    std::size_t count;
};

// ReplaceAll does not hand back the whole text but a new version of the stretch between from and
// to, so the result is put together here. The default of three units a step makes even the short
// cases take several steps.
std::u16string replacedAll(const TextTree& text, const ReplaceCase& c, std::size_t* count, std::size_t units = 3)
{
    ReplaceAll run(text, SearchPattern(c.pattern, c.options), c.replacement);
    while (!run.step(units)) {}
    *count = run.count();
    // Without a match there is no stretch to exchange, and the text is returned as it is.
    if (run.count() == 0)
        return text.text();
    TextTree result = text;
    // Both positions refer to the old text, so the old stretch is removed before the new one goes
    // in at the same start.
    result.remove(run.from(), run.to() - run.from());
    result.insert(run.from(), run.result());
    return result.text();
}

// Matches are taken from the left without overlap: aaaa with aa replaced by b has matches at 0 and
// 2, and the one at 1 is passed over. A replacement is not searched again, so b by bb in ab ends
// as abb with a count of one.
TEST(TextSearch, ReplaceAllReplacesEveryMatchNoneOverlapping)
{
    // clang-format off
    const ReplaceCase cases[] = {
        {"one after the other", u"aaaa", u"aa", u"b", kFolded, u"bb", 2},
        {"every width and case", u"aＡａA", u"a", u"x", kFolded, u"xxxx", 4},
        {"only the case given", u"aＡａA", u"a", u"x", kCase, u"xＡxA", 2},
        {"a voiced kana whole", u"ｶﾞｶガ", u"ガ", u"ga", kFolded, u"gaｶga", 2},
        {"with what it contains", u"ab", u"b", u"bb", kFolded, u"abb", 1},
        {"by nothing", u"a-b-c", u"-", u"", kFolded, u"abc", 2},
        {"none", u"abc", u"x", u"y", kFolded, u"abc", 0},
    };
    // clang-format on
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t count = 0;
        EXPECT_EQ(replacedAll(TextTree(c.text), c, &count), c.result);
        EXPECT_EQ(count, c.count);
    }
}

TEST(TextSearch, ReplaceAllSharesLongStretchesAndUndoesAsOneStep)
{
    // Matches far apart and close together, over pieces of every size.
    std::mt19937 random(3);
    std::u16string text;
    for (int k = 0; k < 300; ++k)
        text += std::u16string(random() % 3000, u'x') + u"needle\n";
    const TextTree tree = inPieces(text, random);
    const ReplaceCase c{"", text, u"NEEDLE", u"pin", kFolded, {}, 0};
    std::u16string expected;
    // The expected text comes from plain string searches. When no further needle is found, npos
    // serves as the length and substr takes the rest.
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(u"needle", at);
        expected += text.substr(at, found == std::u16string::npos ? found : found - at);
        if (found == std::u16string::npos)
            break;
        expected += u"pin";
        at = found + 6;
    }
    std::size_t count = 0;
    EXPECT_EQ(replacedAll(tree, c, &count, 10000), expected);
    EXPECT_EQ(count, 300u);

    // Lets every edit through and ignores the notices, since only the model's own state is
    // checked.
    struct : TextObserver {
        bool mayEdit(const std::vector<Edit>&) override { return true; }
        void aboutToApply(const Edit&) override {}
        void applied(const Edit&, std::size_t) override {}
    } observer;
    MemoModel model(observer);
    model.text() = tree;
    // Rows are tracked before the run starts, so that the replaced text can be held to the same
    // guesses as the text around it.
    model.text().trackRows(40);
    ReplaceAll run(model.text(), SearchPattern(u"needle", kExact), u"pin");
    while (!run.step(1 << 20)) {}
    const std::size_t from = run.from(), to = run.to();
    TextTree result = run.result();
    // Taken now because the result is moved into the edit below, and the row check still needs its
    // length to find where the new text ends.
    const std::size_t size = result.size();
    // The edit carries both the old stretch and the new one, and the checks below go back and
    // forth between them with one undo and one redo.
    ASSERT_TRUE(model.edit({Edit{from, model.text().copy(from, to - from), std::move(result)}}, 0, 0, EditKind::Other));
    EXPECT_EQ(model.text().text(), expected);
    // Lines inside the new text have rows guessed as the text's own are; the view measures
    // the two at its ends, which the edit joined to lines outside it.
    const TextTree& now = model.text();
    for (std::size_t line = 0; line + 1 < now.lineCount(); ++line) {
        if (line != now.lineOf(from) && line != now.lineOf(from + size)) {
            ASSERT_EQ(now.rows(line), now.guessRows(now.lineLength(line))) << line;
        }
    }
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(model.text().text(), text);
    EXPECT_FALSE(model.undo()) << "one step";
    ASSERT_TRUE(model.redo());
    EXPECT_EQ(model.text().text(), expected);
}

}  // namespace
