#include "codec/shown_text.h"

#include "codec/cp932.h"
#include "codec/cp932_tables.h"
#include "codec/utf16.h"

#include <algorithm>
#include <cstdint>

namespace porlak {
namespace {

enum class Unit {
    Start,   // the first unit of a shown character
    Rest,    // the second half of a shown surrogate pair
    Hidden,  // a carrier's selector
};

// Whether the selector U+DB40 low, right after before, belongs to a carrier: every
// selector does after the mark, a duplicate selector after a character that has the
// code it picks.
bool hides(char16_t before, char16_t low)
{
    if (low < cp932::kFirstSelectorLow || low > cp932::kLastSelectorLow)
        return false;
    if (before == cp932::kMarkCharacter)
        return true;
    const std::uint16_t* others = cp932::tables().other_codes[before];
    for (int k = 0; k < cp932::kMaxOtherCodes; ++k)
        if (low == low_surrogate(cp932::kDuplicateSelectors[k]) && others[k] != cp932::kNoCode)
            return true;
    return false;
}

// What w[k] is. Units outside w count as absent, so w must reach two units before and
// one after the units asked about, unless it ends with the text.
[[gnu::always_inline]] inline Unit kind(std::u16string_view w, std::size_t k)
{
    char16_t u = w[k];
    // Below the surrogates, or above them and no selector: one test for most text.
    if (u < kFirstSurrogate || (u > kLastSurrogate && (u < cp932::kSelector1 || u > cp932::kSelector16))) [[likely]]
        return Unit::Start;
    if (u >= cp932::kSelector1)
        return k > 0 && w[k - 1] == cp932::kMarkCharacter ? Unit::Hidden : Unit::Start;
    if (u < kFirstLowSurrogate)  // a high surrogate
        return u == cp932::kSelectorHigh && k > 0 && k + 1 < w.size() && hides(w[k - 1], w[k + 1]) ? Unit::Hidden
                                                                                                   : Unit::Start;
    if (k == 0 || w[k - 1] < kFirstSurrogate || w[k - 1] >= kFirstLowSurrogate)
        return Unit::Start;  // a lone low half
    return w[k - 1] == cp932::kSelectorHigh && k >= 2 && hides(w[k - 2], u) ? Unit::Hidden : Unit::Rest;
}

// Whether u is a unit that may start no shown character (see kind), as 0 or 1 in a unit: a
// form that vector code computes 16 at a time.
[[gnu::always_inline]] inline std::uint16_t may_hide(std::uint16_t u)
{
    return std::uint16_t((u & 0xFC00) == kFirstLowSurrogate) | std::uint16_t((u & 0xFFF0) == cp932::kSelector1) |
           std::uint16_t(u == cp932::kSelectorHigh);
}
static_assert(cp932::kSelector16 - cp932::kSelector1 == 0xF && kLastSurrogate - kFirstLowSurrogate == 0x3FF);

// Units are tested a run at a time, each run in one go without an early exit, so the
// compiler makes vector code of it, as wide as the processor it compiles for allows. A
// count applies the rules to a run that fails, so its runs are short; the test alone
// takes long runs, which spread the cost of the run's end over more units.
constexpr std::size_t kRun = 32;
constexpr std::size_t kLongRun = 512;

template <std::size_t length = kRun>
[[gnu::always_inline]] inline bool none_may_hide(const char16_t* run)
{
    std::uint16_t found = 0;
    for (std::size_t k = 0; k < length; ++k)
        found |= may_hide(run[k]);
    return !found;
}

[[gnu::always_inline]] inline bool none_may_hide(const char16_t* p, const char16_t* end)
{
    for (; end - p >= std::ptrdiff_t(kLongRun); p += kLongRun)
        if (!none_may_hide<kLongRun>(p))
            return false;
    std::uint16_t found = 0;
    for (; p < end; ++p)
        found |= may_hide(*p);
    return !found;
}

// The rules unit by unit only in runs that hold a unit that may start no shown character.
[[gnu::always_inline]] inline std::size_t count_starts(std::u16string_view w, std::size_t from, std::size_t to)
{
    std::size_t n = 0, k = from;
    for (; k < to && to - k >= kRun; k += kRun) {
        if (none_may_hide(w.data() + k)) {
            n += kRun;
            continue;
        }
        for (std::size_t i = k; i < k + kRun; ++i)
            n += kind(w, i) == Unit::Start;
    }
    for (; k < to; ++k)
        n += kind(w, k) == Unit::Start;
    return n;
}

#if defined(__x86_64__)
// The same loops on 32 bytes at a time: in cache they run about twice as fast as on 16.
[[gnu::target("avx2")]] bool none_may_hide_avx2(const char16_t* p, const char16_t* end)
{
    return none_may_hide(p, end);
}

[[gnu::target("avx2")]] std::size_t count_starts_avx2(std::u16string_view w, std::size_t from, std::size_t to)
{
    return count_starts(w, from, to);
}

bool has_avx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

void append_shown(std::u16string_view w, std::size_t from, std::size_t to, std::u16string& out)
{
    for (std::size_t k = from; k < to; ++k)
        if (kind(w, k) != Unit::Hidden)
            out.push_back(w[k]);
}

}  // namespace

std::u16string shown_text(std::u16string_view text, std::size_t from, std::size_t to)
{
    std::u16string out;
    to = std::min(to, text.size());
    if (from < to) {
        out.reserve(to - from);
        append_shown(text, from, to, out);
    }
    return out;
}

std::size_t shown_characters(std::u16string_view window, std::size_t from, std::size_t to)
{
#if defined(__x86_64__)
    if (has_avx2())
        return count_starts_avx2(window, from, to);
#endif
    return count_starts(window, from, to);
}

std::size_t shown_character_start(std::u16string_view window, std::size_t from, std::size_t to, std::size_t n)
{
    for (std::size_t k = from; k < to; ++k)
        if (kind(window, k) == Unit::Start && n-- == 0)
            return k;
    return to;
}

bool all_units_start_characters(std::u16string_view units)
{
    const char16_t* p = units.data();
#if defined(__x86_64__)
    if (has_avx2())
        return none_may_hide_avx2(p, p + units.size());
#endif
    return none_may_hide(p, p + units.size());
}

}  // namespace porlak
