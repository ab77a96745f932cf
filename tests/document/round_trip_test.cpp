#include "codec/round_trip.h"

#include "as_loaded.h"
#include "codec/cp932.h"
#include "codec/cp932_paths.h"
#include "codec/utf16.h"
#include "cp932_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace porlak::cp932 {
namespace {

using samples::mark;
using samples::selector_text;

std::string encoded(std::u16string_view text)
{
    auto result = encode(text);
    EXPECT_TRUE(result.ok());
    return result.ok() ? result.value() : std::string();
}

using porlak::testing::as_loaded;

std::string check(std::u16string_view text)
{
    auto checked = check_round_trip(text, encoded(text));
    return checked.ok() ? "" : checked.failure().reason;
}

struct Case {
    const char* name;
    std::u16string text;
    std::string reason;  // empty when the text is written
};

TEST(RoundTrip, RefusesCarriersThatWouldNotLoadBackAndNamesWhy)
{
    const Case cases[] = {
        {"typed after a lead byte at the end of the file", u"x" + mark(0x82) + u"abc",
         "the invalid byte 0x82 on line 1 would join the character \u201Ca\u201D (U+0061) after it"},
        {"the space after a lead byte deleted", mark(0x82) + u"O",
         "the invalid byte 0x82 on line 1 would join the character \u201CO\u201D (U+004F) after it"},
        {"pasted mark with VS1", u"\uFFFD\uFE00",
         "U+FFFD U+FE00 on line 1 is no byte porlak read: 0x00 loads as U+0000"},
        {"pasted mark with VS16", u"ok\uFFFD\uFE0F",
         "U+FFFD U+FE0F on line 1 is no byte porlak read: 0x0F loads as U+000F"},
        {"a mark for a letter", u"a\n\n" + mark(0x41),
         "U+FFFD U+E0131 on line 3 is no byte porlak read: 0x41 loads as \u201CA\u201D (U+0041)"},
        {"a mark for CR", mark('\r'), "U+FFFD U+FE0D on line 1 is no byte porlak read: 0x0D loads as a line break"},
        {"a break typed after a lead byte", u"a\n" + mark(0x82) + u"\n",
         "the invalid byte 0x82 on line 2 would join the line break after it"},
        {"two marks that make a character", mark(0x82) + mark(0xA0),
         "the invalid byte 0x82 on line 1 would join the invalid byte 0xA0 after it"},
        {"a letter after an unassigned lead", mark(0x85) + u"A",
         "the invalid byte 0x85 on line 1 would join the character \u201CA\u201D (U+0041) after it"},
        {"the third of three lead bytes joins", mark(0x85) + mark(0x85) + mark(0x82) + u"O",
         "the invalid byte 0x82 on line 1 would join the character \u201CO\u201D (U+004F) after it"},
        {"a full-width character after a lead byte", mark(0x82) + u"\u3042",
         "the invalid byte 0x82 on line 1 would join the character \u201C\u3042\u201D (U+3042) after it"},

        {"a lead byte at the end", u"x" + mark(0x82), ""},
        {"a lead byte before a space", mark(0x82) + u" O", ""},
        {"a lead byte before its CR", mark(0x82) + mark('\r') + u"\n", ""},
        {"an unassigned pair, then a letter", mark(0x85) + mark(0x82) + u"O", ""},
        {"bytes that are never characters", mark(0x80) + u"a" + mark(0xFF) + mark(0xA0), ""},
        {"a duplicate code", u"\u2252" + selector_text(kDuplicateSelectors[0]) + u"\u2252", ""},
        {"characters written for the code page's own", u"\u301C\u2212\u00A5\u203E\u2014\u00A2", ""},
        {"CR LF and a lone CR", u"a\r\nb\rc\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.text), c.reason) << c.name;
}

TEST(RoundTrip, ReportsTheLineOfTheMark)
{
    auto checked =
        check_round_trip(u"one\ntwo\r\nthree" + mark(0x82) + u"O", encoded(u"one\ntwo\r\nthree" + mark(0x82) + u"O"));
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.failure().line, 3u);
}

// Random byte strings, loaded, edited as a user might (characters typed, marks and
// selectors pasted, units deleted anywhere, carriers split), then written: the save
// is refused, or loading the bytes gives the text back. And a text that does load
// back is never refused.
TEST(RoundTrip, EditedTextIsRefusedOrLoadsBackAsItIs)
{
    std::mt19937 random(9);
    const unsigned char interesting[] = {0x0D, 0x0A, 0x00, 0x20, 0x41, 0x4F, 0x81, 0x82, 0x85, 0x87, 0x90, 0x9F,
                                         0xA0, 0xE0, 0xED, 0xFA, 0xFC, 0x40, 0x7F, 0x80, 0xFD, 0xFF, 0x5C, 0xA1};
    const std::u16string pieces[] = {
        // clang-format off
        u"a", u"O", u"@", u" ", u"\n", u"\r", u"\u3042", u"\uFF10", u"\u2252", u"\uFF71", u"\u301C", u"\u00A5",
        u"\uFFFD", u"\uFE00", u"\uFE0F", selector_text(kDuplicateSelectors[0]), selector_text(kDuplicateSelectors[1]),
        selector_text(variation_selector(0x83)), u"\u7E8A",
        // clang-format on
    };
    std::uniform_int_distribution<int> length(0, 10), pick(0, 99), any(0, 255), edits(0, 3), span(1, 3),
        which(0, int(std::size(interesting)) - 1), piece(0, int(std::size(pieces)) - 1);
    int refused = 0, written = 0;
    for (int round = 0; round < 300'000; ++round) {
        std::string bytes;
        for (int n = length(random); n > 0; --n)
            bytes += char(pick(random) < 70 ? interesting[which(random)] : any(random));
        std::u16string text = decode(bytes);
        for (int n = edits(random); n > 0; --n) {
            std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
            if (pick(random) < 40 && at < text.size()) {
                text.erase(at, std::min<std::size_t>(std::size_t(span(random)), text.size() - at));
            } else if (pick(random) < 30) {
                text.insert(at, mark(unsigned(any(random))));
            } else {
                text.insert(at, pieces[piece(random)]);
            }
        }
        auto result = encode(text);
        if (!result.ok())
            continue;
        const std::string& out = result.value();
        const bool loads_back = decode(out) == as_loaded(text);
        auto checked = check_round_trip(text, out);
        ASSERT_EQ(checked.ok(), loads_back)
            << "round " << round << (checked.ok() ? std::string() : ": " + checked.failure().reason);
        if (!checked.ok()) {
            ++refused;
            EXPECT_FALSE(checked.failure().reason.empty());
        } else {
            ++written;
        }
    }
    // Both outcomes are common, so the property is tested on both sides.
    EXPECT_GT(refused, 10'000);
    EXPECT_GT(written, 10'000);
}

// The check decodes a block at a time: blocks must end where the decoder starts a
// character in the whole text, even inside long runs of lead bytes.
TEST(RoundTrip, LongTextsAreCheckedAcrossBlocks)
{
    std::mt19937 random(1218);
    std::string bytes((std::size_t(3) << 20) + 5, '\0');
    for (char& b : bytes)
        b = char(std::uniform_int_distribution<int>(0, 255)(random));
    bytes.back() = 'z';  // no lead byte waiting at the end for what is added below
    std::u16string text = decode(bytes);
    EXPECT_EQ(check(text), "");

    // U+FF1D is 0x81 0x81: a text of it is one run of lead bytes, here at an even and
    // at an odd offset.
    for (std::size_t odd : {0, 1}) {
        std::u16string run = std::u16string(odd, u'a') + std::u16string(std::size_t(3) << 19, u'\uFF1D');
        EXPECT_EQ(check(run), "") << odd;
        EXPECT_EQ(check(run + mark(0x82)), "") << odd;
        EXPECT_EQ(check(run + u"\n" + mark(0x82) + u"O"),
                  "the invalid byte 0x82 on line 2 would join the character \u201CO\u201D (U+004F) after it")
            << odd;
        EXPECT_EQ(check(mark(0x82) + run.substr(odd)),
                  "the invalid byte 0x82 on line 1 would join the character \u201C\uFF1D\u201D (U+FF1D) after it");
    }

    // A difference far into the text, after blocks that match.
    std::u16string late = text + u"\n" + mark('\r');
    auto checked = check_round_trip(late, encoded(late));
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.failure().reason.find("U+FFFD U+FE0D on line "), 0u) << checked.failure().reason;
}

std::string described(const Result<std::string, SaveRefusal>& result)
{
    if (result.ok())
        return "bytes " + result.value();
    if (const auto* error = std::get_if<EncodeError>(&result.failure()))
        return "no code for U+" + std::to_string(unsigned(error->character)) + " on line " +
               std::to_string(error->line);
    return "refused: " + std::get<RoundTripError>(result.failure()).reason;
}

// What one thread gives for the whole text: encode, then the check.
std::string encoded_then_checked(std::u16string_view text)
{
    const auto bytes = encode(text, Path::portable);
    if (!bytes.ok())
        return described(SaveRefusal(bytes.failure()));
    const std::u16string_view whole[] = {text};
    const auto checked = check_round_trip(whole, bytes.value(), Split{std::size_t(1) << 40, 1});
    if (!checked.ok())
        return described(SaveRefusal(checked.failure()));
    return "bytes " + bytes.value();
}

// What a save of the pieces writes, or why it refuses them.
std::string saved(std::span<const std::u16string_view> pieces, Split split)
{
    const SavedBytes bytes(pieces, split);
    if (const BasicStatus<SaveRefusal> checked = bytes.check(); !checked.ok())
        return described(Result<std::string, SaveRefusal>(checked.failure()));
    std::string out(bytes.size(), '\0');
    std::mutex lock;
    const int error = bytes.write(0, bytes.size(), [&](std::string_view part, std::uint64_t offset) {
        std::lock_guard hold(lock);
        out.replace(offset, part.size(), part);
        return 0;
    });
    return error ? "error " + std::to_string(error) : "bytes " + out;
}

// A save encodes and checks each chunk on its own, from the sizes it counts, and encodes it
// again as it writes it. Long random texts in random pieces, in chunks of many sizes on many
// threads: the bytes, the first character without a code and the first place that would not
// load back are all what one thread finds in the whole text.
TEST(RoundTrip, SavedAChunkAtATimeAsOneThreadEncodesAndChecks)
{
    const std::u16string tokens[] = {
        // clang-format off
        u"text ", u"\n", u"\r\n", u"漢字", u"ｱ", u"\u301C", u"\u00A5", u"\r", mark(0x80), mark(0xFF),
        mark(0x85) + mark(0x85), u"\u2252" + selector_text(kDuplicateSelectors[0]),
        u"\uFFE2" + selector_text(kDuplicateSelectors[1]), u"a",
        // would not load back, or has no code
        mark(0x82) + u"O", u"\uFFFD\uFE00", u"\U0001F600", std::u16string(1, char16_t(0xD800)), u"\uFE0F",
        // clang-format on
    };
    std::mt19937 random(1225);
    std::uniform_int_distribution<std::size_t> common(0, 13), any(0, std::size(tokens) - 1), length(1000, 6000),
        cuts(0, 12);
    std::vector<std::string> outcomes;
    for (int round = 0; round < 60; ++round) {
        std::u16string text;
        // Mostly what can be written; else one token that can't, anywhere.
        const std::size_t tokens_in_text = length(random);
        const std::size_t bad_at =
            round % 3 == 0 ? tokens_in_text : std::uniform_int_distribution<std::size_t>(0, tokens_in_text)(random);
        for (std::size_t n = 0; n < tokens_in_text; ++n)
            text += tokens[n == bad_at ? any(random) : common(random)];
        std::vector<std::size_t> places;
        for (std::size_t n = cuts(random); n > 0; --n)
            places.push_back(std::uniform_int_distribution<std::size_t>(0, text.size())(random));
        std::sort(places.begin(), places.end());
        std::vector<std::u16string_view> pieces;
        std::size_t from = 0;
        for (std::size_t place : places) {
            pieces.push_back(std::u16string_view(text).substr(from, place - from));
            from = place;
        }
        pieces.push_back(std::u16string_view(text).substr(from));

        const std::string reference = encoded_then_checked(text);
        outcomes.push_back(reference.substr(0, 5));
        for (std::size_t chunk : {130, 700, 4000})
            for (unsigned threads : {2u, 16u})
                ASSERT_EQ(saved(pieces, Split{chunk, threads}), reference)
                    << "round " << round << ", chunks of " << chunk << " on " << threads << " threads";
    }
    // All three outcomes come up.
    for (const char* outcome : {"bytes", "no co", "refus"})
        EXPECT_NE(std::find(outcomes.begin(), outcomes.end(), outcome), outcomes.end()) << outcome;
}

// A save's bytes made a chunk at a time: any range of them comes out as encode writes it, in
// parts that each land at their own offset, and the first error of the one who writes them
// stops the rest.
TEST(RoundTrip, SavedBytesComeOutAChunkAtATimeInAnyRange)
{
    std::u16string text;
    for (std::size_t n = 0; text.size() < 50'000; ++n)
        text += u"\u3042 line " + mark(0x80) + u"\r\n" + std::u16string(n % 13, u'x') + u"\n";
    const std::string expected = encode(text, Path::portable).value();
    const std::u16string_view whole[] = {text};
    const SavedBytes saved(whole, Split{300, 8});
    ASSERT_EQ(saved.size(), expected.size());
    ASSERT_TRUE(saved.check().ok());
    std::mt19937 random(12);
    for (int round = 0; round < 50; ++round) {
        std::uint64_t from = std::uniform_int_distribution<std::uint64_t>(0, expected.size())(random);
        std::uint64_t to = std::uniform_int_distribution<std::uint64_t>(0, expected.size())(random);
        if (round == 0)
            std::tie(from, to) = std::pair<std::uint64_t, std::uint64_t>(0, expected.size());
        if (from > to)
            std::swap(from, to);
        std::string out(expected.size(), '\0');
        std::mutex lock;
        std::uint64_t written = 0;
        ASSERT_EQ(saved.write(from, to,
                              [&](std::string_view part, std::uint64_t offset) {
                                  std::lock_guard hold(lock);
                                  out.replace(offset, part.size(), part);
                                  written += part.size();
                                  return 0;
                              }),
                  0);
        ASSERT_EQ(written, to - from) << round;
        ASSERT_TRUE(out.substr(from, to - from) == expected.substr(from, to - from)) << round;
    }
    std::atomic<int> calls{0};
    EXPECT_EQ(saved.write(0, expected.size(),
                          [&](std::string_view, std::uint64_t offset) {
                              ++calls;
                              return offset > expected.size() / 2 ? ENOSPC : 0;
                          }),
              ENOSPC);
    EXPECT_LT(calls.load(), int(expected.size() / 300));
}

}  // namespace
}  // namespace porlak::cp932
