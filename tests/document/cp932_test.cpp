/*
 * Holds the codec to the platform's iconv one code at a time, then to hand-written cases, then to
 * round trips of random bytes. The round trips rest on one rule: bytes without a character decode
 * to marks that encode back to the same bytes, so only line breaks may change, each becoming CR
 * LF. Codes checked singly are also joined into one long text and run through every available
 * path. The random tests use fixed seeds, so a reported round can be repeated.
 */
#include "codec/cp932.h"
#include "codec/cp932_bytes.h"
#include "codec/cp932_paths.h"
#include "codec/utf16.h"
#include "line_breaks.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>

namespace porlak::cp932 {
namespace {

// The selector may lie above U+FFFF and then takes two UTF-16 units, so the result has two or
// three units.
std::u16string with_selector(char16_t c, char32_t selector)
{
    std::u16string s(1, c);
    append_code_point(s, selector);
    return s;
}

// Builds what decode gives for a byte without a character. The selector number is the byte plus
// one, so that byte 0 has a selector too: 0x80 takes number 129 and 0xFF number 256.
std::u16string mark(unsigned byte)
{
    return with_selector(kMarkCharacter, variation_selector(int(byte) + 1));
}

// A failed encode is recorded and gives an empty string, so the caller's comparison still runs
// without reading a value that isn't there.
std::string encoded(std::u16string_view text)
{
    auto result = encode(text);
    EXPECT_TRUE(result.ok());
    return result.ok() ? result.value() : std::string();
}

// The platform's own converter, for checking the committed table.
class Iconv {
public:
    // iconv_open takes the target encoding first, hence the order of the parameters. EXPECT is
    // used because gtest's ASSERT macros return from the function, which a constructor doesn't
    // allow.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) { EXPECT_NE(cd_, iconv_t(-1)); }
    ~Iconv() { iconv_close(cd_); }

    // Gives nullopt both for bytes that have no character and for a code cut short; incomplete()
    // tells the two apart.
    std::optional<std::string> convert(std::string_view in)
    {
        std::string converted;
        if (run(in, converted) != 0)
            return std::nullopt;
        return converted;
    }

    // Whether the converter takes the bytes for the start of a longer code.
    bool incomplete(std::string_view in)
    {
        std::string converted;
        // iconv sets EINVAL when the input ends inside a code and EILSEQ when the bytes are
        // invalid, so a lone lead byte gives true and a byte such as 0x80 gives false if the
        // converter rejects it.
        return run(in, converted) == EINVAL;
    }

private:
    // Converts the whole input from the initial state: 0, or iconv's errno where it stops.
    int run(std::string_view in, std::string& converted)
    {
        // iconv wants a pointer to non-const input, so it gets a copy.
        std::string buffer(in);
        // Room for one character with plenty to spare; longer output would stop with E2BIG and
        // count as a failure.
        char out[16];
        char* ip = buffer.data();
        char* op = out;
        size_t il = buffer.size(), ol = sizeof out;
        // The call with null buffers puts the descriptor back in its initial state, so a
        // conversion that failed earlier can't affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &ip, &il, &op, &ol) == size_t(-1))
            return errno;
        // ol is the room left over: one UTF-16 unit leaves 14 of the 16 bytes, so 2 are kept.
        converted.assign(out, sizeof out - ol);
        return il == 0 ? 0 : EINVAL;
    }

    iconv_t cd_;
};

// Writes the low byte first whatever the host's byte order, to match the "UTF-16LE" name given to
// iconv: U+3042 becomes 42 30.
std::string utf16le(std::u16string_view text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

std::u16string from_utf16le(const std::string& bytes)
{
    std::u16string text;
    // The casts stop a byte of 0x80 or more from being sign-extended, which would set the upper
    // bits of the unit. An odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

// Walks all single bytes, then every lead byte with all 256 second bytes, so valid, duplicate and
// unassigned codes are all met.
TEST(Cp932, DecodesEveryCodeAsTheCLibraryDoes)
{
    Iconv to_unicode("UTF-16LE", "CP932");
    int singles = 0, pairs = 0, duplicates = 0;
    // All the codes in one text as well, where the loops that handle long texts see them.
    std::string all_codes;
    std::u16string all_characters;
    for (unsigned b = 0; b < 256; ++b) {
        // These decode to a line break, and a CR alone would come back as CR LF, so they don't fit
        // the comparison with iconv.
        if (b == '\r' || b == '\n')
            continue;
        std::string code(1, char(b));
        auto expected = to_unicode.convert(code);
        bool lead = is_lead_byte(static_cast<unsigned char>(b));
        EXPECT_EQ(lead, to_unicode.incomplete(code)) << "byte " << b;
        if (expected && !lead) {
            ++singles;
            EXPECT_EQ(decode(code), from_utf16le(*expected)) << "byte " << b;
        } else {
            // Reached by invalid bytes and by lead bytes with nothing after them; both become
            // marks.
            EXPECT_EQ(decode(code), mark(b)) << "byte " << b;
        }
        // A lone lead byte would pair with whatever came next in the joined text, so it stays out.
        if (!lead) {
            all_codes += code;
            all_characters += decode(code);
        }
    }
    for (unsigned lead = 0; lead < 256; ++lead) {
        if (!is_lead_byte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0; trail < 256; ++trail) {
            std::string code{char(lead), char(trail)};
            std::u16string ours = decode(code);
            auto expected = to_unicode.convert(code);
            if (expected) {
                ++pairs;
                std::u16string character = from_utf16le(*expected);
                ASSERT_EQ(character.size(), 1u);
                // Only the first unit is compared, since a duplicate code adds a selector after
                // the character that iconv knows nothing about.
                EXPECT_EQ(ours.substr(0, 1), character) << std::hex << lead << trail;
                if (ours.size() > 1) {
                    ++duplicates;
                    // A character can have up to three codes: the preferred one decodes bare and
                    // the others carry one of the two selectors. 87 90, for example, gives U+2252
                    // with the first.
                    EXPECT_TRUE(ours == with_selector(character[0], kDuplicateSelectors[0]) ||
                                ours == with_selector(character[0], kDuplicateSelectors[1]))
                        << std::hex << lead << trail;
                }
            } else {
                // No character: the bytes come back as marks (a CR or LF after a lead too).
                EXPECT_EQ(ours.substr(0, 3), mark(lead)) << std::hex << lead << " " << trail;
            }
            // The selectors and marks must keep enough to restore the exact code. For 82 0A this
            // holds only if the LF became a mark, as a line break would be written as 0D 0A.
            EXPECT_EQ(encoded(ours), code) << std::hex << lead << " " << trail;
            all_codes += code;
            all_characters += ours;
        }
    }
    for (Path path : available_paths())
        EXPECT_TRUE(decode(all_codes, path) == all_characters) << path_name(path);
    EXPECT_EQ(singles, 191 - 2);  // CR and LF are line breaks
    EXPECT_EQ(pairs, 9604);
    EXPECT_EQ(duplicates, 398);
}

// Tries the whole Basic Multilingual Plane in both outcomes: where iconv has a code the bytes must
// match, and where it has none encode must fail and name that character.
TEST(Cp932, EncoderChoosesAsTheCLibraryDoes)
{
    Iconv to_cp932("CP932", "UTF-16LE");
    int encodable = 0;
    std::u16string all_characters;
    std::string all_codes;
    for (char32_t u = 0; u < 0x10000; ++u) {
        // Surrogates are no characters by themselves, and CR and LF would be written as CR LF,
        // unlike iconv's single byte.
        if (is_surrogate(u) || u == '\n' || u == '\r')
            continue;
        std::u16string text(1, char16_t(u));
        auto expected = to_cp932.convert(utf16le(text));
        auto ours = encode(text);
        if (expected) {
            ++encodable;
            ASSERT_TRUE(ours.ok()) << std::hex << unsigned(u);
            EXPECT_EQ(ours.value(), *expected) << std::hex << unsigned(u);
            all_characters += text;
            all_codes += *expected;
        } else {
            // ASSERT ends the test here, before failure() is read from a result that succeeded.
            ASSERT_TRUE(!ours.ok()) << std::hex << unsigned(u);
            EXPECT_EQ(ours.failure().character, u);
        }
    }
    // Decoding yields 191 + 9604 - 398 = 9397 different characters. The other nine of the 9406 can
    // be written but don't come back as themselves: U+301C is written as 81 60, which decodes to
    // U+FF5E.
    EXPECT_EQ(encodable, 9406 - 2);
    for (Path path : available_paths()) {
        auto result = encode(all_characters, path);
        ASSERT_TRUE(result.ok()) << path_name(path);
        EXPECT_TRUE(result.value() == all_codes) << path_name(path);
    }
}

// The bytes are a std::string, not a C string, so that a case can hold a NUL by giving its length.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

// Each case is checked in both directions, so its text must be what decode gives and also enough
// for encode to rebuild the bytes.
TEST(Cp932, TrapsDecodeToTheirOwnCarriers)
{
    const DecodeCase cases[] = {
        {"backslash and tilde stay ASCII", "\\~", u"\\~"},
        {"wave dash is the fullwidth tilde", "\x81\x60", u"\uFF5E"},
        {"minus is the fullwidth hyphen-minus", "\x81\x7C", u"\uFF0D"},
        {"parallel", "\x81\x61", u"\u2225"},
        {"cent, pound, not", "\x81\x91\x81\x92\x81\xCA", u"\uFFE0\uFFE1\uFFE2"},
        {"half-width katakana", "\xB1\xDF", u"\uFF71\uFF9F"},
        {"user-defined area", "\xF0\x40\xF9\xFC", u"\uE000\uE757"},
        {"NEC row 13 duplicate of JIS X 0208", "\x87\x90", with_selector(0x2252, kDuplicateSelectors[0])},
        {"not sign, second and third code", "\xEE\xF9\xFA\x54",
         with_selector(0xFFE2, kDuplicateSelectors[0]) + with_selector(0xFFE2, kDuplicateSelectors[1])},
        {"IBM extension is preferred to NEC-selected", "\xFA\x5C\xED\x40",
         u"\u7E8A" + with_selector(0x7E8A, kDuplicateSelectors[0])},
        {"controls and NUL stay", std::string("\0\x1A\x1C\x7F\t", 5), std::u16string(u"\0\x1A\x1C\x7F\t", 5)},
        {"invalid single bytes", "\x80\xA0\xFD\xFE\xFF",
         mark(0x80) + mark(0xA0) + mark(0xFD) + mark(0xFE) + mark(0xFF)},
        {"lead byte at the end", "a\x82", u"a" + mark(0x82)},
        {"lead byte before CR LF keeps the CR", "\x82\r\n", mark(0x82) + mark('\r') + u"\n"},
        {"lead byte before a space", "\x82 ", mark(0x82) + u" "},
        {"unassigned pair", "\x85\x40", mark(0x85) + mark(0x40)},
        {"CR LF, lone CR and lone LF are one break each", "a\r\nb\rc\nd", u"a\nb\nc\nd"},
        {"CR CR LF is two breaks", "\r\r\n", u"\n\n"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.text) << c.name;
        // Line breaks are the one difference allowed. CR CR LF comes back as CR LF CR LF, while 82
        // 0D 0A comes back as 82 0D 0D 0A, because the lead byte takes the CR and the LF is then a
        // break of its own.
        EXPECT_EQ(encoded(c.text), normalise_line_breaks(c.bytes)) << c.name;
    }
}

// The line counts from 1, and CR LF, a lone CR and a lone LF each end one. The character is a full
// code point, so a surrogate pair is reported as one value, such as 0x1F600.
struct EncodeErrorCase {
    const char* name;
    std::u16string text;
    char32_t character;
    std::size_t line;
};

// Where a selector doesn't fit the character before it, the selector itself is the one reported.
TEST(Cp932, EncodeReportsTheFirstCharacterWithoutCode)
{
    const EncodeErrorCase cases[] = {
        {"accented letter", u"caf\u00E9", 0xE9, 1},
        {"on the third line", u"a\nb\r\n\u3042\u00E9", 0xE9, 3},
        {"lone CR counts as a line", u"a\rb\u00E9", 0xE9, 2},
        {"emoji", u"\u3042\U0001F600", 0x1F600, 1},
        {"lone surrogate", u"x\xD800y", 0xD800, 1},
        {"the mark alone", u"\uFFFD", 0xFFFD, 1},
        {"a selector on a character without other codes", u"\u3042\U000E01EF", 0xE01EF, 1},
        {"a selector after ASCII", u"A\uFE00", 0xFE00, 1},
    };
    for (const EncodeErrorCase& c : cases) {
        auto result = encode(c.text);
        ASSERT_TRUE(!result.ok()) << c.name;
        EXPECT_EQ(result.failure().character, c.character) << c.name;
        EXPECT_EQ(result.failure().line, c.line) << c.name;
    }
}

// These characters are accepted on the way in only: U+2212 is written as 81 7C, which decodes to
// U+FF0D.
TEST(Cp932, TextFromOtherSystemsEncodesAsTheCLibraryDoes)
{
    EXPECT_EQ(encoded(u"\u301C\u2212\u00A5"), "\x81\x60\x81\x7C\x5C");
    EXPECT_EQ(encoded(u"a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
}

// Random byte strings weighted toward the bytes that matter: lead bytes, trail
// bytes, CR, LF, NUL and invalid bytes.
TEST(Cp932, RoundTripsRandomBytes)
{
    std::mt19937 random(20261218);
    const unsigned char interesting[] = {0x0D, 0x0A, 0x00, 0x81, 0x82, 0x87, 0x9F, 0xE0, 0xED, 0xEE, 0xF0, 0xFA, 0xFC,
                                         0x40, 0x7E, 0x7F, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF, 0x5C, 0x60, 0x90, 0xF9};
    std::uniform_int_distribution<int> length(0, 12), pick(0, 99), any(0, 255),
        which(0, int(std::size(interesting)) - 1);
    std::string bytes;
    for (int round = 0; round < 2'000'000; ++round) {
        bytes.clear();
        // About 60 in 100 bytes come from the list and the rest from the full range; a length of 0
        // tests the empty string too.
        for (int n = length(random); n > 0; --n)
            bytes += char(pick(random) < 60 ? interesting[which(random)] : any(random));
        std::string normal = normalise_line_breaks(bytes);
        std::u16string text = decode(bytes);
        // Decoding must not depend on which kind of line break the bytes had, so the raw and the
        // normalised bytes give equal text.
        ASSERT_EQ(text, decode(normal)) << "round " << round;
        auto back = encode(text);
        ASSERT_TRUE(back.ok()) << "round " << round;
        ASSERT_EQ(back.value(), normal) << "round " << round;
    }
}

// Long texts full of marks (up to three units a byte) outgrow the room the decoder starts
// with; every character must still come back whole.
TEST(Cp932, RoundTripsLongTextsFullOfMarks)
{
    std::mt19937 random(1218);
    const unsigned char interesting[] = {0x0D, 0x0A, 0x82, 0xA0, 0x87, 0x90, 0xFA, 0x54, 0x80, 0xFF, 0x41, 0x00};
    std::uniform_int_distribution<int> which(0, int(std::size(interesting)) - 1);
    // The lengths sit just below, at and above whole mebibytes, and the shift adds up to three
    // bytes to vary where the text ends.
    for (std::size_t length : {(std::size_t(1) << 20) - 1, std::size_t(1) << 20, (std::size_t(3) << 20) + 3}) {
        for (int shift = 0; shift < 4; ++shift) {
            std::string bytes(length + std::size_t(shift), 'a');
            for (char& b : bytes)
                b = char(interesting[which(random)]);
            // The same bytes decoded one character at a time.
            std::u16string expected;
            for (std::size_t i = 0; i < bytes.size();) {
                auto b = static_cast<unsigned char>(bytes[i]);
                // A lead byte takes the next byte whatever it is, so 82 0D 0A splits into 82 0D
                // and 0A. CR LF has to stay together, or it would decode to two breaks.
                bool pair = is_lead_byte(b) || (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n');
                // The minimum cuts a lead byte at the very end down to a piece of one byte.
                std::size_t size = std::min<std::size_t>(pair ? 2 : 1, bytes.size() - i);
                expected += decode(std::string_view(bytes).substr(i, size));
                i += size;
            }
            std::u16string text = decode(bytes);
            // Comparing inside ASSERT_TRUE keeps gtest from printing megabytes of text on a
            // mismatch.
            ASSERT_TRUE(text == expected) << length << " + " << shift;
            auto back = encode(text);
            ASSERT_TRUE(back.ok());
            ASSERT_TRUE(back.value() == normalise_line_breaks(bytes)) << length << " + " << shift;
        }
    }
}

}  // namespace
}  // namespace porlak::cp932
