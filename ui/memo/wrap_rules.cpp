/*
 * Decides where UTF-16 text may be cut, in two layers: first where a cluster begins, then at which
 * of those places a row may begin. The second looks at the code point after the place and the base
 * of the cluster before it, so marks joined to a character don't hide its kind. Both need the text
 * around the place, not just the unit at it.
 */
#include "wrap_rules.h"

#include "codec/utf16.h"

#include <QChar>

namespace porlak::memo {
namespace {

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           c == 0xFFFD || (c >= 0x20000 && c <= 0x3FFFD);
}

bool mayNotStartRow(char32_t c)
{
    static constexpr std::u32string_view kClosing = U"、。，．・：；？！゛゜ヽヾゝゞ々ー’”）〕］｝〉》」』】〙〗〟｠»ぁ"
                                                    U"ぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
                                                    U"ㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ）]},.:;?!%"
                                                    U"｡｣､･ｧｨｩｪｫｬｭｮｯｰ";
    return kClosing.find(c) != std::u32string_view::npos;
}

bool mayNotEndRow(char32_t c)
{
    static constexpr std::u32string_view kOpening = U"‘“（〔［｛〈《「『【〘〖〝｟«([{｢";
    return kOpening.find(c) != std::u32string_view::npos;
}

char32_t codePointBefore(std::u16string_view text, std::size_t i)
{
    // Reads text[i - 1], so i must be at least 1.
    if (i >= 2 && is_low_surrogate(text[i - 1]) && is_high_surrogate(text[i - 2]))
        return code_point_of(text[i - 2], text[i - 1]);
    return text[i - 1];
}

}  // namespace

char32_t codePointAt(std::u16string_view text, std::size_t i, std::size_t* units)
{
    const char32_t c = code_point_at(text, i);
    *units = c >= 0x10000 ? 2 : 1;
    return c;
}

bool joinsPrevious(char32_t c)
{
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || c == 0x200C || c == 0x200D ||
        (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || isHalfWidthVoicedMark(c))
        return true;
    return QChar::isMark(c);
}

bool isClusterStart(std::u16string_view text, std::size_t i)
{
    if (i == 0 || i >= text.size())
        return true;
    if (is_low_surrogate(text[i]) && is_high_surrogate(text[i - 1]))
        return false;
    std::size_t units;
    if (joinsPrevious(codePointAt(text, i, &units)))
        return false;
    // A zero width joiner holds on to what follows as well, so the code point after it starts no
    // cluster.
    return codePointBefore(text, i) != 0x200D;
}

bool mayWrapBefore(std::u16string_view text, std::size_t i)
{
    if (i == 0 || i >= text.size() || !isClusterStart(text, i))
        return false;
    std::size_t units;
    char32_t here = codePointAt(text, i, &units);
    if (hangsAtRowEnd(here) || mayNotStartRow(here))
        return false;
    // The character before is the base of the cluster that ends at i.
    std::size_t base = i - 1;
    // Goes back unit by unit; a low surrogate of a pair starts no cluster, so base lands on the
    // pair's first unit, and 0 ends the walk.
    while (base > 0 && !isClusterStart(text, base))
        --base;
    char32_t before = codePointAt(text, base, &units);
    if (mayNotEndRow(before))
        return false;
    // In "a b" a row may begin at b, since the space hangs, but not at the space itself; between
    // two narrow letters it may not begin.
    return hangsAtRowEnd(before) || isWide(before) || isWide(here);
}

}  // namespace porlak::memo
