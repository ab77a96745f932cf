#include "click_fixture.h"

namespace {

// Ctrl with the arrows, Backspace and Delete, word by word.
const KeyCase kWordCases[] = {
    {u"「ニャーニャー泣いていた事だけは記憶している。」", "C-End C-BS",
     u"「ニャーニャー泣いていた事だけは記憶している。|"},
    {u"「ニャーニャー泣いていた事だけは記憶している。」", "C-End C-BS C-BS C-BS",
     u"「ニャーニャー泣いていた事だけは記憶|"},
    {u"「ニャーニャー泣いていた事だけは記憶している。」", "C-S-Right C-S-Right",
     u"[「ニャーニャー|泣いていた事だけは記憶している。」"},
    {u"「ニャーニャー泣いていた事だけは記憶している。」", "C-End C-S-Left C-S-Left C-S-Left",
     u"「ニャーニャー泣いていた事だけは記憶|している。」["},
    {u"吾輩は猫である", "C-Right C-Right C-Right", u"吾輩は猫|である"},
    {u"吾輩は猫である", "End C-Left C-Left", u"吾輩は|猫である"},
    {u"記憶している", "C-Del", u"|している"},
    {u"Qtのwidgetで", "C-Right C-Right C-Del", u"Qtの|で"},
    {u"ＡＢＣ１２３abc", "C-Right", u"ＡＢＣ１２３|abc"},
    {u"ｶﾀｶﾅカタカナ", "End C-BS", u"ｶﾀｶﾅ|"},
    // Spaces are passed over on the way to the next word.
    {u"漢字\u3000\u3000かな", "C-Right", u"漢字\u3000\u3000|かな"},
    {u"foo  bar", "End C-Left C-Left", u"|foo  bar"},
    {u"foo  bar", "C-Del", u"|bar"},
    // A line break is a step of its own.
    {u"ab\ncd", "Down C-Left", u"ab|\ncd"},
    {u"ab\ncd", "End C-Right", u"ab\n|cd"},
    // Combining marks of any script stay with their base, as they do for the caret.
    {u"\u0431\u0483\u0432 \u0433", "C-Del", u"|\u0433"},
    {u"\u0915\u093F \u0915\u093F", "C-Del", u"|\u0915\u093F"},
    {u"a \u0915\u093F", "End C-BS", u"a |"},
    {u"ｶﾞｷﾞカ", "C-Del", u"|カ"},
    // The codec's selectors stay with their characters.
    {u"\u7E8A\U000E01EF\u7E8Aの", "C-Right", u"\u7E8A\U000E01EF\u7E8A|の"},
    {u"a\uFFFD\uFE00\uFFFD\uFE01b", "Right C-Right", u"a\uFFFD\uFE00|\uFFFD\uFE01b"},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Words, KeyTable, testing::ValuesIn(kWordCases));

TEST_F(ClickTest, DoubleClickSelectsTheWordUnderThePointer)
{
    const QString text = QString::fromUtf16(u"吾輩は猫である。名前はまだ無い");
    memo->setMemoText(u16(text));
    const struct {
        int index;
        const char16_t* expected;
    } cases[] = {
        {3, u"吾輩は[猫|である。名前はまだ無い"}, {4, u"吾輩は猫[である|。名前はまだ無い"},
        {1, u"[吾輩|は猫である。名前はまだ無い"}, {8, u"吾輩は猫である。[名前|はまだ無い"},
        {7, u"吾輩は猫である[。|名前はまだ無い"},
    };
    std::uint64_t time = 1000;
    for (const auto& c : cases) {
        doubleClick(over(text, c.index), time += 5000);
        EXPECT_EQ(state(), q(c.expected)) << c.index;
    }
    // The right half of a character is still that character.
    QFontMetrics metrics(memo->font());
    QPoint right_half(4 + metrics.horizontalAdvance(text.left(4)) - 2, over(text, 3).y());
    doubleClick(right_half, time += 5000);
    EXPECT_EQ(state(), QString::fromUtf16(u"吾輩は[猫|である。名前はまだ無い"));
}

TEST_F(ClickTest, TripleClickSelectsTheWholeLine)
{
    memo->setMemoText(u"first line\n二行目の文\nlast");
    QFontMetrics metrics(memo->font());
    QPoint second_row(4 + metrics.horizontalAdvance(QString::fromUtf16(u"二")), 4 + metrics.height() * 3 / 2);
    QPoint third_row(4 + metrics.horizontalAdvance("l"), 4 + metrics.height() * 5 / 2);
    const int interval = QApplication::doubleClickInterval();
    QSignalSpy clicked(memo.get(), &TextMemo::clicked);

    doubleClick(second_row, 1000);
    click(second_row, 1100);
    EXPECT_EQ(state(), QString::fromUtf16(u"first line\n[二行目の文\n|last")) << "with its break";
    EXPECT_EQ(clicked.count(), 2) << "the third click is a click";

    click(second_row, 1200);
    EXPECT_EQ(state(), QString::fromUtf16(u"first line\n二|行目の文\nlast")) << "a fourth click places the caret";

    doubleClick(third_row, 5000);
    click(third_row, 5100);
    EXPECT_EQ(state(), QString::fromUtf16(u"first line\n二行目の文\n[last|")) << "the last line has no break";

    doubleClick(second_row, 9000);
    click(second_row, 9050 + std::uint64_t(interval) + 10);
    EXPECT_EQ(state(), QString::fromUtf16(u"first line\n二|行目の文\nlast")) << "too slow for a triple click";

    doubleClick(second_row, 20000);
    click(third_row, 20100);
    EXPECT_EQ(state(), QString::fromUtf16(u"first line\n二行目の文\nl|ast")) << "elsewhere";
}

TEST_F(ClickTest, DoubleClickKeepsACombiningMarkWithItsBase)
{
    // б with a titlo, a mark of its own script: one word with the letters around it.
    const QString text = QString::fromUtf16(u"\u0431\u0483\u0432 \u0433");
    memo->setMemoText(u16(text));
    doubleClick(over(text, 0), 1000);
    EXPECT_EQ(state(), QString::fromUtf16(u"[\u0431\u0483\u0432| \u0433"));
    doubleClick(over(text, 2), 6000);
    EXPECT_EQ(state(), QString::fromUtf16(u"[\u0431\u0483\u0432| \u0433"));
}
