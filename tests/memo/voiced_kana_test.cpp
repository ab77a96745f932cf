// Half-width kana with a voiced or semi-voiced mark (ｶﾞ, ﾊﾟ): two characters of Shift-JIS,
// shown, clicked and moved over as one, with the mark erased alone by Backspace.
#include "click_fixture.h"

#include <vector>

namespace {

// Every half-width kana that takes a mark, with it: ｳﾞ, ｶﾞ to ﾄﾞ, ﾊﾞ to ﾎﾞ and ﾊﾟ to ﾎﾟ.
std::vector<std::u16string> voicedKana()
{
    std::vector<std::u16string> pairs{u"ｳﾞ"};
    for (char16_t kana = u'ｶ'; kana <= u'ﾄ'; ++kana)
        pairs.push_back({kana, u'ﾞ'});
    for (char16_t kana = u'ﾊ'; kana <= u'ﾎ'; ++kana) {
        pairs.push_back({kana, u'ﾞ'});
        pairs.push_back({kana, u'ﾟ'});
    }
    return pairs;
}

}  // namespace

TEST_F(ClickTest, AClickOnAVoicedKanaPutsTheCaretOnTheNearerSide)
{
    const std::vector<std::u16string> pairs = voicedKana();
    ASSERT_EQ(pairs.size(), 26u);
    std::uint64_t time = 1000;
    for (const std::u16string& kana : pairs) {
        // Two of them in a row: a point in the second character of either is where Qt's own
        // answer goes astray.
        const std::u16string text = u"ab" + kana + kana + u"cd";
        const QString row = q(text);
        memo->setMemoText(text);
        const struct {
            int from;
            double fraction;
            std::size_t caret;
        } clicks[] = {{2, 0.25, 2}, {2, 0.75, 4}, {2, 0.6, 4}, {4, 0.25, 4}, {4, 0.4, 4}, {4, 0.75, 6}, {4, 0.95, 6}};
        for (const auto& c : clicks) {
            click(across(row, c.from, c.from + 2, c.fraction), time += 5000);
            EXPECT_EQ(caret(), c.caret) << row.toStdString() << " clicked " << c.fraction << " across column "
                                        << c.from;
        }
        // A double click on its right half selects the pair, the word it makes.
        doubleClick(across(row, 4, 6, 0.75), time += 5000);
        EXPECT_EQ(anchor(), 2u) << row.toStdString();
        EXPECT_EQ(caret(), 6u) << row.toStdString();
    }
}

TEST_F(ClickTest, AClickOnAKanjiWithItsSelectorGoesBesideBoth)
{
    // A duplicate code's kanji carries the codec's selector, a surrogate pair.
    const std::u16string text = u"a\u5B57\U000E01EF\u5B57\U000E01EFb";
    const QString row = q(text);
    memo->setMemoText(text);
    const struct {
        int from, to;
        double fraction;
        const char16_t* expected;
    } clicks[] = {
        {1, 4, 0.25, u"a|\u5B57\U000E01EF\u5B57\U000E01EFb"},
        {1, 4, 0.75, u"a\u5B57\U000E01EF|\u5B57\U000E01EFb"},
        {4, 7, 0.25, u"a\u5B57\U000E01EF|\u5B57\U000E01EFb"},
        {4, 7, 0.75, u"a\u5B57\U000E01EF\u5B57\U000E01EF|b"},
    };
    std::uint64_t time = 1000;
    for (const auto& c : clicks) {
        click(across(row, c.from, c.to, c.fraction), time += 5000);
        EXPECT_EQ(state(), q(c.expected)) << c.fraction << " across column " << c.from;
    }
    doubleClick(across(row, 4, 7, 0.75), time += 5000);
    EXPECT_EQ(state(), QString::fromUtf16(u"a[\u5B57\U000E01EF\u5B57\U000E01EF|b"));
}

TEST_F(MemoTest, VoicedKanaMoveAndDeleteAsOneButBackspaceTakesTheMark)
{
    // K is the pair, k its kana alone.
    const struct {
        const char* keys;
        std::u16string_view expected;
    } cases[] = {
        // clang-format off
        {"Right Right", u"aK|b"},
        {"End Left Left", u"a|Kb"},
        {"Right S-Right", u"a[K|b"},
        {"Right Del", u"a|b"},
        {"Right Right BS", u"ak|b"},
        {"Right Right BS BS", u"a|b"},
        {"Right Right BS C-z", u"aK|b"},
        {"Right Right S-Left BS", u"a|b"},
        // clang-format on
    };
    for (const std::u16string& kana : voicedKana()) {
        for (const auto& c : cases) {
            memo->setMemoText(u"a" + kana + u"b");
            keys(QString::fromLatin1(c.keys));
            std::u16string expected;
            for (char16_t unit : c.expected)
                expected += unit == u'K' ? kana : unit == u'k' ? kana.substr(0, 1) : std::u16string(1, unit);
            EXPECT_EQ(state(), q(expected)) << c.keys;
        }
    }
}
