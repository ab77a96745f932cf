#include "word_rule.h"

#include "codec/utf16.h"
#include "wrap_rules.h"

#include <algorithm>

namespace porlak::memo {
namespace {

bool in(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

// The start of the code point that ends at i.
std::size_t codePointBefore(std::u16string_view text, std::size_t i)
{
    return i >= 2 && is_low_surrogate(text[i - 1]) && is_high_surrogate(text[i - 2]) ? i - 2 : i - 1;
}

// Where the character that starts at i ends, with everything that joins it: the caret's
// clusters, so a word never ends inside one.
std::size_t characterEnd(std::u16string_view text, std::size_t i)
{
    std::size_t units;
    codePointAt(text, i, &units);
    for (i += units; i < text.size() && !isClusterStart(text, i); i += units)
        codePointAt(text, i, &units);
    return i;
}

// Where the character that ends at i starts, with everything that joins it.
std::size_t characterStart(std::u16string_view text, std::size_t i)
{
    std::size_t start = codePointBefore(text, i);
    while (start > 0 && !isClusterStart(text, start))
        start = codePointBefore(text, start);
    return start;
}

CharKind kindAt(std::u16string_view text, std::size_t i)
{
    std::size_t units;
    CharKind kind = charKind(codePointAt(text, i, &units));
    // A joining character with nothing before it to join stands alone.
    return kind == CharKind::Joining ? CharKind::Alone : kind;
}

}  // namespace

CharKind charKind(char32_t c)
{
    if (c == U' ' || c == U'\t' || c == 0x3000 || c == 0x00A0 || in(c, 0x2000, 0x200A) || c == 0x202F || c == 0x205F)
        return CharKind::Space;
    if (c < 0x80) {
        if (in(c, U'0', U'9') || in(c, U'A', U'Z') || in(c, U'a', U'z') || c == U'_')
            return CharKind::Alnum;
        return CharKind::Alone;
    }
    if (joinsPrevious(c))
        return CharKind::Joining;
    if (in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) || in(c, 0xF900, 0xFAFF) || in(c, 0x20000, 0x3FFFF) ||
        c == 0x3005 || c == 0x3006 || c == 0x3007 || c == 0x30F5 || c == 0x30F6)
        return CharKind::Kanji;
    if (in(c, 0x3041, 0x3096) || in(c, 0x309D, 0x309F))
        return CharKind::Hiragana;
    if (in(c, 0x30A1, 0x30FA) || in(c, 0x30FC, 0x30FF) || in(c, 0x31F0, 0x31FF))
        return CharKind::Katakana;
    if (in(c, 0xFF10, 0xFF19) || in(c, 0xFF21, 0xFF3A) || in(c, 0xFF41, 0xFF5A))
        return CharKind::FullWidthAlnum;
    if (in(c, 0xFF66, 0xFF9D))
        return CharKind::HalfWidthKana;
    // Latin with its accents, Greek and Cyrillic make words as ASCII letters do.
    if (c == 0x00AA || c == 0x00B5 || c == 0x00BA || in(c, 0x00C0, 0x00D6) || in(c, 0x00D8, 0x00F6) ||
        in(c, 0x00F8, 0x02AF) || (in(c, 0x0370, 0x03FF) && c != 0x0375 && c != 0x037E && c != 0x0387) ||
        in(c, 0x0400, 0x0481) || in(c, 0x048A, 0x052F) || in(c, 0x1E00, 0x1FBC))
        return CharKind::Alnum;
    return CharKind::Alone;
}

std::size_t wordEnd(std::u16string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return text.size();
    CharKind kind = kindAt(text, pos);
    std::size_t end = characterEnd(text, pos);
    if (kind == CharKind::Alone)
        return end;
    while (end < text.size() && kindAt(text, end) == kind)
        end = characterEnd(text, end);
    return end;
}

std::size_t wordStart(std::u16string_view text, std::size_t pos)
{
    if (pos == 0)
        return 0;
    pos = std::min(pos, text.size());
    std::size_t start = characterStart(text, pos);
    CharKind kind = kindAt(text, start);
    if (kind == CharKind::Alone)
        return start;
    while (start > 0) {
        std::size_t before = characterStart(text, start);
        if (kindAt(text, before) != kind)
            break;
        start = before;
    }
    return start;
}

bool isSpaceAt(std::u16string_view text, std::size_t pos)
{
    return pos < text.size() && kindAt(text, pos) == CharKind::Space;
}

}  // namespace porlak::memo
