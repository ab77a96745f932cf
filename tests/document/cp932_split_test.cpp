// Decode, encode and the save's check cut a big text into chunks for many threads, and
// encode and the check read a text held in pieces. Forced to tiny chunks here, they must
// give exactly what one thread gives for the whole text in one piece, errors included.
#include "codec/cp932_bytes.h"
#include "codec/cp932_paths.h"
#include "codec/utf16.h"
#include "cp932_samples.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace porlak::cp932 {
namespace {

using samples::every_code;
using samples::mark;
using samples::selector_text;

constexpr Split kWhole{std::size_t(1) << 40, 1};

std::string described(const Result<std::string, EncodeError>& result)
{
    if (result.ok())
        return "bytes " + result.value();
    return "error U+" + std::to_string(unsigned(result.failure().character)) + " on line " +
           std::to_string(result.failure().line);
}

std::string described(const BasicStatus<RoundTripError>& status)
{
    return status.ok() ? "ok" : status.failure().reason + " (line " + std::to_string(status.failure().line) + ")";
}

void expect_decodes_alike(std::string_view bytes, const std::string& what)
{
    const Path path = available_paths().back();
    const std::u16string reference = decode(bytes, Path::portable, Pages::as_written);
    for (std::size_t chunk : {1, 3, 64})
        for (unsigned threads : {2u, 3u})
            ASSERT_TRUE(decode(bytes, path, Split{chunk, threads}) == reference)
                << what << ", chunks of " << chunk << " on " << threads << " threads";
}

TEST(Cp932Split, DecodesAsOneThreadDoes)
{
    const std::string codes = every_code();
    expect_decodes_alike(codes, "every code");
    expect_decodes_alike("a" + codes, "every code after a byte");
    // Marks take three units a byte, far past the room of a unit a byte that decoding starts
    // with: the chunks past it decode again.
    expect_decodes_alike(std::string(3000, '\xFF') + "\r\n" + std::string(500, '\x80'), "marks");
    expect_decodes_alike("abc" + std::string(2000, '\xFD'), "marks after text");
    // Runs of lead-range bytes pair up from their start, which a chunk must not cut.
    for (std::size_t length : {1, 2, 3, 63, 64, 65, 900})
        expect_decodes_alike("x" + std::string(length, '\x81') + "\r\n\x82\xA0" + std::string(length, '\xE0') + "z",
                             "a run of " + std::to_string(length));
    // CR LF is one break; a CR or LF after a lead byte is no break.
    expect_decodes_alike("\r\n\r\r\n\n\r\x82\r\n\x82\n\r\r\r\n\n", "line breaks");
    expect_decodes_alike("", "nothing");
}

// Random text of plain characters only, a unit each: ASCII, line breaks of every kind, and
// pairs whose second byte is itself in a lead range, so that runs of lead-range bytes pair
// up from their start across the 64-byte windows the vector loops read.
std::string plain_text(std::mt19937& random, std::size_t length)
{
    static const char* const pieces[] = {"a",        "\n",       "\r",       "\r\n",    "\xB1",
                                         "\x82\xA0", "\x88\x9F", "\x81\x81", "\xE0\x9F"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::string bytes;
    while (bytes.size() < length)
        bytes += pieces[pick(random)];
    return bytes;
}

// Where the processor counts characters fast, a chunk of plain characters decodes straight
// into a room of exactly its count; where a character takes more units, the chunk is
// refused, having written nothing past that room (which AddressSanitizer would catch).
TEST(Cp932Split, CountedChunksDecodeStraightIntoTheirRoom)
{
    const Path path = available_paths().back();
    if (!decode_counted("", path))
        GTEST_SKIP() << "this processor counts characters with no vector loop";
    std::mt19937 random(4);
    for (std::size_t length : {1, 2, 15, 16, 17, 63, 64, 65, 66, 127, 128, 129, 130, 1000}) {
        for (int round = 0; round < 50; ++round) {
            const std::string bytes = plain_text(random, length);
            const auto straight = decode_counted(bytes, path);
            ASSERT_TRUE(straight && *straight == decode(bytes, Path::portable, Pages::as_written))
                << "length " << bytes.size() << ", round " << round;
            for (const char* odd : {"\xFF", "\xED\x40", "\x82"})
                ASSERT_FALSE(decode_counted(bytes + odd, path)) << "length " << bytes.size() << " and " << odd;
        }
    }
    // Runs of lead-range bytes through whole windows and into the next, from every parity.
    for (std::size_t before : {0, 1, 2, 3})
        for (std::size_t run : {63, 64, 65, 127, 128, 129, 200}) {
            const std::string bytes = std::string(before, 'a') + std::string(run, '\x81') + "\x40";
            const auto straight = decode_counted(bytes, path);
            ASSERT_TRUE(straight && *straight == decode(bytes, Path::portable, Pages::as_written))
                << before << " bytes, then a run of " << run;
        }
}

// A chunk with a character of more than one unit can't be decoded straight into its place:
// it and the chunks after it decode again, from wherever it falls.
TEST(Cp932Split, DecodesPlainTextWithAFewMarksAsOneThreadDoes)
{
    std::mt19937 random(11);
    const std::string plain = plain_text(random, 4000);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain text", plain},
        {"a mark first", "\xFF" + plain},
        {"a mark halfway", plain.substr(0, 2001) + "\x80" + plain.substr(2001)},
        {"another code halfway", plain.substr(0, 2001) + "\xED\x40" + plain.substr(2001)},
        {"a lead byte last", plain + "\x82"},
        {"marks past the room after plain chunks", plain + std::string(3000, '\xFF')},
    };
    for (const Case& c : cases)
        for (unsigned threads : {3u, 8u})
            ASSERT_TRUE(decode(c.bytes, available_paths().back(), Split{256, threads}) ==
                        decode(c.bytes, Path::portable, Pages::as_written))
                << c.what << " on " << threads << " threads";
}

// Many threads on many small chunks: a chunk is put in its place by whichever thread gets
// there first, while the thread that decoded it goes on with another.
TEST(Cp932Split, ManyThreadsPutEveryChunkInItsPlace)
{
    std::mt19937 random(932);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(std::size_t(1) << 18, '\0');
    for (char& b : bytes)
        b = char(byte(random));
    const std::u16string reference = decode(bytes, Path::portable, Pages::as_written);
    for (unsigned threads : {4u, 8u, 16u})
        ASSERT_TRUE(decode(bytes, available_paths().back(), Split{97, threads}) == reference) << threads;
    const std::u16string_view whole[] = {reference};
    const auto encoded = encode(reference, Path::portable);
    ASSERT_TRUE(encoded.ok());
    for (unsigned threads : {4u, 8u, 16u}) {
        const auto result = encode(whole, available_paths().back(), Split{61, threads});
        ASSERT_TRUE(result.ok());
        ASSERT_TRUE(result.value() == encoded.value()) << threads;
    }
}

TEST(Cp932Split, DecodesRandomBytesAsOneThreadDoes)
{
    std::mt19937 random(25);
    std::uniform_int_distribution<int> length(0, 600), byte(0, 255), pick(0, 13);
    const char interesting[] = {'\r',   '\n',   '\0',   '\x81', '\x9F', '\xE0', '\xFC',
                                '\x80', '\xA0', '\xFD', '\xFF', '\x40', '\x7F', 'a'};
    for (int round = 0; round < 600; ++round) {
        std::string bytes;
        for (int n = length(random); n > 0; --n)
            bytes += round % 2 ? char(byte(random)) : interesting[pick(random)];
        expect_decodes_alike(bytes, "round " + std::to_string(round));
        if (HasFailure())
            return;
    }
}

// Texts where a cut in the wrong place changes what is written or what is refused.
std::vector<std::u16string> tricky_texts()
{
    const std::u16string duplicate = u"\u2252" + selector_text(kDuplicateSelectors[0]);
    return {
        u"ab\r\ncd\r\r\n\n\re",
        mark(0x82) + u"O" + mark(0xFF) + u"x" + mark(0x0D) + u"\n",
        duplicate + u"\u2252" + u"\uFFE2" + selector_text(kDuplicateSelectors[1]) + u"漢",
        u"a\uFFFD\uFE00b\uFFFD\U000E0100",                 // marks with one- and two-unit selectors
        u"a\nb\U0001F600c",                                // a pair with no code
        u"x\n\n\xD800y",                                   // a lone high surrogate
        u"x\n\xDC00\xD800",                                // a lone low surrogate, then a high one
        u"abc\uFFFD",                                      // a mark without its selector
        u"ab\uFE0F\uFE0F\uFE0Fcd",                         // selectors after no mark
        u"a\n\U0001F600\U0001F600\U0001F600\U0001F600\n",  // a run with no place to cut
        u"\u301C\u00A5\u203E\r\nｱ\r" + mark(0x85) + mark(0x82) + u"O",
        mark(0x82) + mark('\r') + u"\n" + mark(0x82),
        u"one\ntwo" + mark(0x82) + u"\n",
    };
}

// The text in pieces cut at the given places.
std::vector<std::u16string_view> cut_at(std::u16string_view text, const std::vector<std::size_t>& cuts)
{
    std::vector<std::u16string_view> pieces;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        pieces.push_back(text.substr(from, cut - from));
        from = cut;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// Encodes and checks the pieces in chunks of every tiny size, against the whole text.
void expect_pieces_alike(std::u16string_view text, const std::vector<std::u16string_view>& pieces,
                         const std::string& what)
{
    const Path path = available_paths().back();
    const auto reference = encode(text, Path::portable);
    const std::u16string_view whole[] = {text};
    const std::string checked = reference.ok() ? described(check_round_trip(whole, reference.value(), kWhole)) : "";
    for (std::size_t chunk : {1, 2, 5, 1000}) {
        for (unsigned threads : {1u, 3u}) {
            const Split split{chunk, threads};
            const auto result = encode(pieces, path, split);
            ASSERT_EQ(described(result), described(reference))
                << what << ", chunks of " << chunk << " on " << threads << " threads";
            if (reference.ok()) {
                ASSERT_EQ(described(check_round_trip(pieces, reference.value(), split)), checked)
                    << what << ", chunks of " << chunk << " on " << threads << " threads";
            }
        }
    }
}

TEST(Cp932Split, PiecesCutAnywhereEncodeAndCheckAsTheWholeText)
{
    const std::vector<std::u16string> texts = tricky_texts();
    for (const std::u16string& text : texts) {
        const std::string name = "text " + std::to_string(&text - texts.data());
        expect_pieces_alike(text, {text}, name);
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            expect_pieces_alike(text, cut_at(text, {cut}), name + " cut at " + std::to_string(cut));
        std::vector<std::size_t> every;
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            every.push_back(cut);
        expect_pieces_alike(text, cut_at(text, every), name + " a unit a piece, empty pieces between");
        if (HasFailure())
            return;
    }
}

// Random texts of what a memo holds, valid and not, in random pieces.
TEST(Cp932Split, RandomTextsInRandomPiecesEncodeAndCheckAsTheWholeText)
{
    const std::u16string tokens[] = {
        // clang-format off
        u"a", u"text ", u"\n", u"\r\n", u"\r", u"漢字", u"ｱ", u"\u301C", u"\u00A5", mark(0x82), mark(0x85),
        mark(0xFF), mark(0x80), mark('\r'), mark(0x41), u"\u2252" + selector_text(kDuplicateSelectors[0]),
        u"\uFFE2" + selector_text(kDuplicateSelectors[1]), u"\uFFFD\uFE00", u"\uFFFD", u"\uFE0F",
        u"\U0001F600", std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDFEF)), u"\u00E9",
        // clang-format on
    };
    std::mt19937 random(2525);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(tokens) - 1), common(0, 14), length(0, 40), cuts(0, 6);
    for (int round = 0; round < 1500; ++round) {
        std::u16string text;
        const bool anything = round % 4 == 0;  // mostly what can be written
        for (std::size_t n = length(random); n > 0; --n)
            text += tokens[anything ? pick(random) : common(random)];
        std::vector<std::size_t> places;
        for (std::size_t n = cuts(random); n > 0; --n)
            places.push_back(std::uniform_int_distribution<std::size_t>(0, text.size())(random));
        std::sort(places.begin(), places.end());
        expect_pieces_alike(text, cut_at(text, places), "round " + std::to_string(round));
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace porlak::cp932
