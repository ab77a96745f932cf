// The vector loops against the portable loop, which the other codec tests hold to the C
// library's table: every path must give exactly the same result on any input.
#include "codec/cp932_bytes.h"
#include "codec/cp932_paths.h"
#include "codec/utf16.h"
#include "cp932_samples.h"
#include "line_breaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace porlak::cp932 {
namespace {

using samples::every_code;

std::vector<Path> vector_paths()
{
    std::vector<Path> paths = available_paths();
    paths.erase(paths.begin());
    return paths;
}

#define SKIP_WITHOUT_VECTOR_PATHS()                                                                                    \
    if (vector_paths().empty())                                                                                        \
    GTEST_SKIP() << "this processor runs the portable loop only"

template <typename String>
std::string first_difference(const String& got, const String& expected)
{
    std::size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i])
        ++i;
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at " + std::to_string(i);
}

// Decodes with every path, and encodes what comes out with every path, against the
// portable loop; each path's result must also encode back to the normalised bytes.
void expect_same_on(std::string_view bytes, const std::string& what)
{
    const std::u16string reference = decode(bytes, Path::portable);
    const std::string normal = normalise_line_breaks(std::string(bytes));
    for (Path path : vector_paths()) {
        std::u16string text = decode(bytes, path);
        EXPECT_TRUE(text == reference) << path_name(path) << " decoding " << what << ": "
                                       << first_difference(text, reference);
        auto back = encode(reference, path);
        ASSERT_TRUE(back.ok()) << path_name(path) << " encoding " << what;
        EXPECT_TRUE(back.value() == normal)
            << path_name(path) << " encoding " << what << ": " << first_difference(back.value(), normal);
    }
}

// Encodes with every path against the portable loop: the same bytes, or the same error.
void expect_same_encoding(std::u16string_view text, const std::string& what)
{
    const auto reference = encode(text, Path::portable);
    for (Path path : vector_paths()) {
        auto result = encode(text, path);
        ASSERT_EQ(result.ok(), reference.ok()) << path_name(path) << " encoding " << what;
        if (result.ok()) {
            const std::string& bytes = result.value();
            const std::string& expected = reference.value();
            EXPECT_TRUE(bytes == expected)
                << path_name(path) << " encoding " << what << ": " << first_difference(bytes, expected);
        } else {
            EXPECT_EQ(result.failure().character, reference.failure().character) << what;
            EXPECT_EQ(result.failure().line, reference.failure().line) << what;
        }
    }
}

TEST(Cp932Paths, DecodeEveryCodeAtEveryAlignment)
{
    SKIP_WITHOUT_VECTOR_PATHS();
    const std::string codes = every_code();
    for (std::size_t shift = 0; shift < 64; ++shift)
        expect_same_on(std::string(shift, 'a') + codes, "every code after " + std::to_string(shift) + " bytes");
}

// Runs of lead-range bytes split into pairs by the parity of their length; runs of every
// length, starting at every place in a window, around ASCII and other pairs.
TEST(Cp932Paths, RunsOfLeadBytesOfEveryLengthAcrossWindows)
{
    SKIP_WITHOUT_VECTOR_PATHS();
    const char* runs[] = {"\x81", "\xE0", "\x82\xA0", "\x9F\xFC"};
    for (const char* run : runs) {
        for (std::size_t length = 1; length <= 140; ++length) {
            std::string body;
            while (body.size() < length)
                body += run;
            body.resize(length);
            for (std::size_t shift = 0; shift < 70; shift += 3) {
                std::string bytes = std::string(shift, 'x') + body + "A\r\n" + body + "\x82\xA0" + std::string(70, 'y');
                expect_same_on(bytes, "run of " + std::to_string(length) + " after " + std::to_string(shift));
            }
        }
    }
}

// Line breaks, marks and the other characters the general step decodes, placed at each
// byte around the edges of the first two windows, in ASCII and in Japanese text.
TEST(Cp932Paths, SlowCharactersAndLineBreaksAtWindowEdges)
{
    SKIP_WITHOUT_VECTOR_PATHS();
    const std::string pieces[] = {
        // clang-format off
        "\r\n", "\r", "\n", "\r\r\n", "\n\r", "\x82\r\n", "\x82\n", "\x82\r", "\x82 ", "\xFF", "\x80", "\xA0",
        "\xFD", "\x87\x90", "\x85\x40", "\xEE\xF9", "\xFA\x54", std::string("\0", 1), "\xB1\xDF", "\x82\xA0",
        // clang-format on
    };
    const std::string backgrounds[] = {std::string(200, 'a'), [] {
                                           std::string s;
                                           while (s.size() < 200)
                                               s += "\x8A\xBF\x8E\x9A";  // 漢字
                                           return s;
                                       }()};
    for (const std::string& background : backgrounds) {
        for (const std::string& piece : pieces) {
            for (std::size_t at : {0, 1, 2, 31, 32, 33, 61, 62, 63, 64, 65, 66, 125, 126, 127, 128, 129}) {
                std::string bytes = background;
                bytes.insert(at, piece);
                expect_same_on(bytes, "piece " + std::to_string(&piece - pieces) + " at " + std::to_string(at));
                bytes.insert(at + piece.size() + 40, piece);
                expect_same_on(bytes, "twice, at " + std::to_string(at));
            }
        }
    }
}

// Random texts made of what real files hold, and of what they shouldn't.
TEST(Cp932Paths, DecodeRandomTexts)
{
    SKIP_WITHOUT_VECTOR_PATHS();
    std::mt19937 random(9320);
    std::uniform_int_distribution<int> token(0, 9), length(0, 500), byte(0, 255), ascii(0x20, 0x7E),
        leads(0, kLeadCount - 1), trail(kFirstTrail, kLastTrail);
    auto lead = [&] { return char(lead_byte(leads(random))); };
    for (int round = 0; round < 20'000; ++round) {
        std::string bytes;
        const int size = length(random);
        const int mix = round % 4;  // mostly ASCII, mostly Japanese, anything, bytes that matter
        while (int(bytes.size()) < size) {
            int k = token(random);
            if (mix == 2) {
                bytes += char(byte(random));
            } else if (mix == 3) {
                const char interesting[] = {'\r',   '\n',   '\0',   '\x81', '\x9F', '\xE0', '\xFC',
                                            '\x80', '\xA0', '\xFD', '\xFF', '\x40', '\x7F', 'a'};
                bytes += interesting[byte(random) % sizeof interesting];
            } else if (k < (mix == 0 ? 7 : 3)) {
                bytes += char(ascii(random));
            } else if (k < 9) {
                bytes += lead();
                bytes += char(trail(random));
            } else {
                const char* breaks[] = {"\r\n", "\n", "\r", "\xB1"};
                bytes += breaks[byte(random) % 4];
            }
        }
        expect_same_on(bytes, "round " + std::to_string(round));
        if (HasFailure())
            return;
    }
}

TEST(Cp932Paths, EncodeEveryCharacterAtEveryAlignment)
{
    SKIP_WITHOUT_VECTOR_PATHS();
    std::u16string characters;
    for (char32_t c = 0; c < 0x10000; ++c)
        if (c != '\r' && !is_surrogate(c) && encode(std::u16string(1, char16_t(c)), Path::portable).ok())
            characters += char16_t(c);
    for (std::size_t shift = 0; shift < 32; ++shift) {
        expect_same_encoding(std::u16string(shift, u'a') + characters,
                             "every character after " + std::to_string(shift));
        expect_same_encoding(std::u16string(shift, u'\n') + characters + u"\u00E9", "every character, then é");
    }
}

// Random texts of ASCII, line breaks, Japanese, marks with their selectors, duplicate codes,
// and characters and units that have no code.
TEST(Cp932Paths, EncodeRandomTexts)
{
    SKIP_WITHOUT_VECTOR_PATHS();
    const std::u16string tokens[] = {
        // clang-format off
        u"a",      u"text ", u"\n",           u"\r\n",     u"\r",       u"漢字",     u"ｱ",       u"\u3042\u3044",
        u"\uFFFD\uFE00", u"\uFFFD\U000E0100", u"\uFFFD", u"\u2252\U000E01EF", u"\uFFE2\U000E01EE", u"\u00E9",
        u"\U0001F600", std::u16string(1, char16_t(0xD800)), std::u16string(1, u'\0'), u"\uFE0F", u"\u301C\u00A5",
        // clang-format on
    };
    std::mt19937 random(1932);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(tokens) - 1), length(0, 120), common(0, 7);
    for (int round = 0; round < 20'000; ++round) {
        std::u16string text;
        // Mostly what can be written; now and then something that can't.
        bool anything = round % 8 == 0;
        for (std::size_t n = length(random); n > 0; --n)
            text += tokens[anything ? pick(random) : common(random)];
        expect_same_encoding(text, "round " + std::to_string(round));
        if (HasFailure())
            return;
    }
}

// Big results have their pages faulted in by a helper thread while the loops write them; the
// result must not depend on it, also where marks outgrow the room the decoder starts with.
TEST(Cp932Paths, BigTextsComeOutTheSameWithPagesWarmedAhead)
{
    std::string mixed;
    while (mixed.size() < (std::size_t(12) << 20))
        mixed += "\x8A\xBF\x8E\x9A and ASCII,\r\n\xB1\xB2 \x82\xA0\x82\xA2";
    std::string marks = mixed.substr(0, std::size_t(6) << 20) + std::string(std::size_t(5) << 20, '\xFF');
    for (const std::string* bytes : {&mixed, &marks}) {
        for (Path path : available_paths()) {
            std::u16string warmed = decode(*bytes, path, Pages::warmed_ahead);
            EXPECT_TRUE(warmed == decode(*bytes, path, Pages::as_written)) << path_name(path);
            auto encoded = encode(warmed, path, Pages::warmed_ahead);
            ASSERT_TRUE(encoded.ok()) << path_name(path);
            EXPECT_TRUE(encoded.value() == encode(warmed, path, Pages::as_written).value()) << path_name(path);
            EXPECT_TRUE(encoded.value() == normalise_line_breaks(*bytes)) << path_name(path);
        }
    }
}

}  // namespace
}  // namespace porlak::cp932
