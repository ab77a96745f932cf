/*
 * Cuts sample texts into words with wordEnd and wordStart and compares the cuts with the expected
 * ones. Each text is walked in both directions, every call starting from the edge the last one
 * returned, so the two functions must agree on all boundaries. A separate test asks from positions
 * inside a word and at both ends of the text.
 */
#include "word_rule.h"

#include "codec/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using porlak::utf8_from_utf16;
using porlak::memo::wordEnd;
using porlak::memo::wordStart;

namespace {

// The words of a text joined by "|", found forwards and backwards.
std::u16string forwardRuns(std::u16string_view text)
{
    std::u16string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = wordEnd(text, at);
        // An end that does not advance would loop for ever, so the walk gives up with a result
        // that matches no expected split.
        if (end <= at)
            return u"(stuck)";
        if (!out.empty())
            out += u'|';
        out += text.substr(at, end - at);
        at = end;
    }
    return out;
}

std::u16string backwardRuns(std::u16string_view text)
{
    std::u16string out;
    for (std::size_t at = text.size(); at > 0;) {
        std::size_t start = wordStart(text, at);
        if (start >= at)
            return u"(stuck)";
        std::u16string word(text.substr(start, at - start));
        // Words are found last to first, so each goes in front: "foo  bar" grows from "bar" to "
        // |bar" to "foo|  |bar".
        out = out.empty() ? word : word + u'|' + out;
        at = start;
    }
    return out;
}

}  // namespace

TEST(WordRule, RunsOfOneKindAreWords)
{
    // The runs are the text with | between words, so a sample text must not contain that character
    // itself.
    const struct {
        const char* name;
        std::u16string text;
        std::u16string runs;
    } cases[] = {
        {"sentence", u"「ニャーニャー泣いていた事だけは記憶している。」",
         u"「|ニャーニャー|泣|いていた|事|だけは|記憶|している|。|」"},
        {"one kanji between kana", u"吾輩は猫である", u"吾輩|は|猫|である"},
        {"iteration and counter marks are kanji", u"人々は三ヶ月で〆切", u"人々|は|三ヶ月|で|〆切"},
        {"ASCII beside kana", u"Qt6のQPlainTextEditで_a1を", u"Qt6|の|QPlainTextEdit|で|_a1|を"},
        {"full-width against ASCII", u"ＡＢＣ１２３abc", u"ＡＢＣ１２３|abc"},
        {"half-width kana", u"ｶﾀｶﾅｰﾞカタカナ", u"ｶﾀｶﾅｰﾞ|カタカナ"},
        {"spaces make a word of their own", u"foo  bar\t\u3000baz", u"foo|  |bar|\t\u3000|baz"},
        {"each mark stands alone", u"え！？……「」", u"え|！|？|…|…|「|」"},
        {"accented Latin", u"café au lait", u"café| |au| |lait"},
        {"combining mark stays with its base", u"e\u0301te\u0301", u"e\u0301te\u0301"},
        {"marks of any script join", u"\u0431\u0483\u0432 \u0915\u093F\u0916\u0940",
         u"\u0431\u0483\u0432| |\u0915\u093F|\u0916\u0940"},
        {"voiced kana with their marks", u"ﾊﾞｲﾌﾟﾛｸﾞﾗﾑ", u"ﾊﾞｲﾌﾟﾛｸﾞﾗﾑ"},
        {"duplicate code carrier", u"記\u7E8A\U000E01EF録", u"記\u7E8A\U000E01EF録"},
        {"marks for odd bytes stand apart", u"\uFFFD\uFE00\uFFFD\U000E0100あ", u"\uFFFD\uFE00|\uFFFD\U000E0100|あ"},
        {"ideograph beyond the BMP", u"\U00020BB7野家の", u"\U00020BB7野家|の"},
        {"selector with nothing to join", u"\uFE00a", u"\uFE00|a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as UTF-8, so that a failure prints as readable text.
        EXPECT_EQ(utf8_from_utf16(forwardRuns(c.text)), utf8_from_utf16(c.runs));
        EXPECT_EQ(utf8_from_utf16(backwardRuns(c.text)), utf8_from_utf16(c.runs));
    }
}

TEST(WordRule, EdgesFromInsideAWord)
{
    // The words cover positions 0 to 2, 2 to 4 and 4 to 8.
    std::u16string_view text = u"ab記憶している";
    EXPECT_EQ(wordEnd(text, 3), 4u) << "from inside 記憶";
    EXPECT_EQ(wordStart(text, 3), 2u);
    EXPECT_EQ(wordEnd(text, 5), 8u) << "from inside している";
    EXPECT_EQ(wordStart(text, 8), 4u);
    // At the ends both functions return the position they were given, so the walks above stop
    // before calling them there.
    EXPECT_EQ(wordEnd(text, 8), 8u) << "at the end";
    EXPECT_EQ(wordStart(text, 0), 0u) << "at the start";
}
