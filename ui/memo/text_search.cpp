#include "text_search.h"

#include "codec/cp932.h"
#include "codec/utf16.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <bitset>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace porlak::memo {
namespace {

constexpr std::size_t kNone = std::size_t(-1);
constexpr char16_t kVoicedMark = 0xFF9E, kSemiVoicedMark = 0xFF9F;
constexpr char16_t kFirstHalfWidthKana = 0xFF66, kLastHalfWidthKana = 0xFF9D;
// The key of the codec's mark for a byte: this plus the selector's number, above every
// code point, so that nothing but the same mark has it.
constexpr std::uint32_t kMarkKey = 0x110000;
// Copied windows of the text hold this many starts, besides what the starts need around them.
constexpr std::size_t kCopiedStarts = std::size_t(1) << 16;

constexpr bool isVoicedMark(char16_t u)
{
    return u == kVoicedMark || u == kSemiVoicedMark;
}

// The units of the variation selector at w[i], or 0 when there is none.
std::size_t selectorAt(const char16_t* w, std::size_t size, std::size_t i)
{
    if (i >= size)
        return 0;
    if (w[i] >= cp932::kSelector1 && w[i] <= cp932::kSelector16)
        return 1;
    if (w[i] == cp932::kSelectorHigh && i + 1 < size && w[i + 1] >= cp932::kFirstSelectorLow &&
        w[i + 1] <= cp932::kLastSelectorLow)
        return 2;
    return 0;
}

// Which selector (1-256) that is.
std::uint32_t selectorNumber(const char16_t* w, std::size_t i)
{
    return w[i] == cp932::kSelectorHigh ? 17u + (w[i + 1] - cp932::kFirstSelectorLow) : 1u + (w[i] - cp932::kSelector1);
}

// The character as find compares it, for each of the four choices.
struct Folding {
    std::vector<char16_t> unit = std::vector<char16_t>(0x10000);
    // Half-width kana by their offset from U+FF66, with ﾞ and with ﾟ: the full-width voiced
    // kana, or 0. Only without "Match width".
    std::array<std::array<char16_t, 2>, kLastHalfWidthKana - kFirstHalfWidthKana + 1> voiced{};
};

char32_t widthFolded(char32_t c)
{
    // Alone, the half-width marks are the full-width spacing marks a text writes, not the
    // combining ones that Unicode's decomposition gives.
    if (c == kVoicedMark)
        return 0x309B;
    if (c == kSemiVoicedMark)
        return 0x309C;
    const QChar::Decomposition tag = QChar::decompositionTag(c);
    if (tag == QChar::Wide || tag == QChar::Narrow) {
        const QString plain = QChar::decomposition(c);
        if (plain.size() == 1)
            return plain.front().unicode();
    }
    return c;
}

Folding makeFolding(SearchOptions options)
{
    Folding folding;
    for (char32_t u = 0; u < 0x10000; ++u) {
        char32_t c = u;
        if (!is_surrogate(u)) {
            if (!options.match_width)
                c = widthFolded(c);
            if (!options.match_case)
                c = QChar::toCaseFolded(c);
        }
        folding.unit[u] = char16_t(c <= 0xFFFF ? c : u);
    }
    if (!options.match_width) {
        for (char16_t base = kFirstHalfWidthKana; base <= kLastHalfWidthKana; ++base)
            for (int mark = 0; mark < 2; ++mark) {
                QString kana = QString(QChar(char16_t(widthFolded(base)))) + QChar(char16_t(0x3099 + mark));
                const QString composed = kana.normalized(QString::NormalizationForm_C);
                if (composed.size() == 1)
                    folding.voiced[base - kFirstHalfWidthKana][std::size_t(mark)] = composed.front().unicode();
            }
    }
    return folding;
}

const Folding& foldingFor(SearchOptions options)
{
    // Each is made when a search first needs it.
    if (options.match_case) {
        if (options.match_width) {
            static const Folding exact = makeFolding(options);
            return exact;
        }
        static const Folding width = makeFolding(options);
        return width;
    }
    if (options.match_width) {
        static const Folding letter_case = makeFolding(options);
        return letter_case;
    }
    static const Folding both = makeFolding(options);
    return both;
}

// The character that starts at w[i], as find compares it, and where the next one starts.
struct Char {
    std::uint32_t key;
    std::size_t next;
};

Char charAt(const Folding& folding, const char16_t* w, std::size_t size, std::size_t i)
{
    const char16_t u = w[i];
    std::size_t next = i + 1;
    std::uint32_t key;
    if (std::size_t units = u == cp932::kMarkCharacter ? selectorAt(w, size, next) : 0) {
        key = kMarkKey + selectorNumber(w, next);
        next += units;
    } else if (is_high_surrogate(u) && next < size && is_low_surrogate(w[next])) {
        key = code_point_of(u, w[next]);
        ++next;
    } else if (u >= kFirstHalfWidthKana && u <= kLastHalfWidthKana && next < size && isVoicedMark(w[next]) &&
               folding.voiced[u - kFirstHalfWidthKana][w[next] - kVoicedMark] != 0) {
        key = folding.voiced[u - kFirstHalfWidthKana][w[next] - kVoicedMark];
        ++next;
    } else {
        key = folding.unit[u];
    }
    while (std::size_t units = selectorAt(w, size, next))
        next += units;
    return {key, next};
}

// Whether a character starts at w[i]: not inside a surrogate pair, and not at a selector
// or a half-width voiced mark, which belong to the character before them in the line.
bool startsCharacter(const char16_t* w, std::size_t size, std::size_t i)
{
    if (i == 0 || w[i - 1] == u'\n')
        return true;
    const char16_t u = w[i];
    if (is_low_surrogate(u) && is_high_surrogate(w[i - 1]))
        return false;
    return !isVoicedMark(u) && selectorAt(w, size, i) == 0;
}

}  // namespace

struct SearchPattern::Compiled {
    // Units that may start (first) or come right after the start of (second) a match: a
    // quick look at every unit before the character by character compare.
    struct UnitSet {
        std::vector<char16_t> units;
        std::bitset<0x10000> has;
        bool selectors = false;  // U+FE00-U+FE0F too
        bool any = false;        // no look at this unit

        void add(char16_t u)
        {
            if (!has[u]) {
                has[u] = true;
                units.push_back(u);
            }
        }
        bool contains(char16_t u) const { return any || has[u] || (selectors && (u & 0xFFF0) == 0xFE00); }
    };

    const Folding* folding = nullptr;
    std::vector<std::uint32_t> keys;
    UnitSet first, second;

    // The most units a match, and what decides it, take after its start (four units for a
    // surrogate pair with a selector, and a look at two more).
    std::size_t reach() const { return 4 * keys.size() + 2; }

    // The units a character with this key may start with.
    void addStarts(std::uint32_t key, UnitSet& set) const
    {
        if (key >= kMarkKey) {
            set.add(cp932::kMarkCharacter);
            return;
        }
        if (key >= 0x10000) {
            set.add(high_surrogate(key));
            return;
        }
        for (char32_t u = 0; u < 0x10000; ++u)
            if (folding->unit[u] == key)
                set.add(char16_t(u));
        for (char16_t base = kFirstHalfWidthKana; base <= kLastHalfWidthKana; ++base)
            for (char16_t composed : folding->voiced[base - kFirstHalfWidthKana])
                if (composed == key)
                    set.add(base);
    }

    void compile(std::u16string_view text)
    {
        const std::size_t size = text.size();
        for (std::size_t i = 0; i < size;) {
            const Char c = charAt(*folding, text.data(), size, i);
            keys.push_back(c.key);
            i = c.next;
        }
        if (keys.empty())
            return;
        addStarts(keys[0], first);
        if (keys.size() == 1) {
            second.any = true;
            return;
        }
        // The unit after the start: the next character's, or one that continues the first.
        const std::uint32_t key = keys[0];
        if (key >= kMarkKey) {
            const std::uint32_t n = key - kMarkKey;
            second.add(n <= 16 ? char16_t(cp932::kSelector1 + n - 1) : cp932::kSelectorHigh);
            return;
        }
        if (key >= 0x10000) {
            second.add(low_surrogate(key));
            return;
        }
        addStarts(keys[1], second);
        second.selectors = true;
        second.add(cp932::kSelectorHigh);
        if (std::any_of(first.units.begin(), first.units.end(),
                        [](char16_t u) { return u >= kFirstHalfWidthKana && u <= kLastHalfWidthKana; })) {
            second.add(kVoicedMark);
            second.add(kSemiVoicedMark);
        }
    }

    enum class Verdict { No, Yes, Undecided };
    struct Verified {
        Verdict verdict;
        std::size_t end = 0;
    };

    // Whether a match starts at w[at]; undecided when w, which does not end the text, ends
    // before the characters that decide it.
    Verified verify(const char16_t* w, std::size_t size, std::size_t at, bool ends_text) const
    {
        if (!startsCharacter(w, size, at))
            return {Verdict::No};
        std::size_t j = at;
        for (std::uint32_t key : keys) {
            if (j >= size)
                return {ends_text ? Verdict::No : Verdict::Undecided};
            const Char c = charAt(*folding, w, size, j);
            if (c.next + 2 > size && !ends_text)
                return {Verdict::Undecided};
            if (c.key != key)
                return {Verdict::No};
            j = c.next;
        }
        // A voiced mark after the match belongs to its last character.
        if (j < size && isVoicedMark(w[j]) && w[j - 1] != u'\n')
            return {Verdict::No};
        return {Verdict::Yes, j};
    }

    // Calls candidate(i) for each start i in [from, to) of w whose unit, and the unit after
    // it, may begin a match; it returns the next start to look at, or kNone to stop. Returns
    // whether it was stopped.
    template <class Candidate>
    bool filter(const char16_t* w, std::size_t size, std::size_t from, std::size_t to, Candidate&& candidate) const
    {
        std::size_t i = from;
#ifdef __SSE2__
        // Eight units at a time, each against every unit the sets hold.
        constexpr std::size_t kMostUnits = 8;
        if (first.units.size() <= kMostUnits && (second.any || second.units.size() <= kMostUnits)) {
            __m128i firsts[kMostUnits], seconds[kMostUnits];
            const std::size_t first_count = first.units.size(), second_count = second.any ? 0 : second.units.size();
            for (std::size_t k = 0; k < first_count; ++k)
                firsts[k] = _mm_set1_epi16(short(first.units[k]));
            for (std::size_t k = 0; k < second_count; ++k)
                seconds[k] = _mm_set1_epi16(short(second.units[k]));
            const __m128i selector_bits = _mm_set1_epi16(short(0xFFF0)), selectors = _mm_set1_epi16(short(0xFE00));
            while (i < to && i + kMostUnits + 1 <= size) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
                __m128i hit = _mm_setzero_si128();
                for (std::size_t k = 0; k < first_count; ++k)
                    hit = _mm_or_si128(hit, _mm_cmpeq_epi16(units, firsts[k]));
                if (!second.any) {
                    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i + 1));
                    __m128i then = second.selectors ? _mm_cmpeq_epi16(_mm_and_si128(after, selector_bits), selectors)
                                                    : _mm_setzero_si128();
                    for (std::size_t k = 0; k < second_count; ++k)
                        then = _mm_or_si128(then, _mm_cmpeq_epi16(after, seconds[k]));
                    hit = _mm_and_si128(hit, then);
                }
                auto mask = unsigned(_mm_movemask_epi8(hit));
                if (to - i < kMostUnits)
                    mask &= (1u << (2 * (to - i))) - 1;
                std::size_t next_block = i + kMostUnits;
                while (mask != 0) {
                    const std::size_t at = i + unsigned(__builtin_ctz(mask)) / 2;
                    const std::size_t next = candidate(at);
                    if (next == kNone)
                        return true;
                    if (next >= i + kMostUnits) {
                        next_block = next;
                        break;
                    }
                    mask &= ~0u << (2 * (next - i));
                }
                i = next_block;
            }
        }
#endif
        while (i < to) {
            if (first.contains(w[i]) && (second.any || (i + 1 < size && second.contains(w[i + 1])))) {
                const std::size_t next = candidate(i);
                if (next == kNone)
                    return true;
                i = next;
            } else {
                ++i;
            }
        }
        return false;
    }
};

SearchPattern::SearchPattern(std::u16string_view text, SearchOptions options)
{
    auto compiled = std::make_shared<Compiled>();
    compiled->folding = &foldingFor(options);
    compiled->compile(text);
    compiled_ = std::move(compiled);
}

bool SearchPattern::empty() const
{
    return compiled_->keys.empty();
}

namespace {

using Compiled = SearchPattern::Compiled;
using Verdict = Compiled::Verdict;

// Where the match that starts at pos ends, if one does, read from the tree in ever longer
// pieces until they decide it: for a start near the end of a window, or a character with a
// long run of selectors after it.
std::optional<std::size_t> matchAt(const TextTree& text, const Compiled& pattern, std::size_t pos)
{
    if (pos >= text.size())
        return std::nullopt;
    const std::size_t before = pos > 0 ? 1 : 0;
    for (std::size_t length = 2 * pattern.reach() + 16;; length *= 2) {
        const std::u16string w = text.slice(pos - before, before + length);
        const bool ends_text = pos - before + w.size() >= text.size();
        const Compiled::Verified verified = pattern.verify(w.data(), w.size(), before, ends_text);
        if (verified.verdict == Verdict::Yes)
            return pos - before + verified.end;
        if (verified.verdict == Verdict::No)
            return std::nullopt;
    }
}

// A stretch of starts and the units that hold them with what they need around them:
// a piece's own units where the piece holds all that, else a copy made when it is scanned.
struct Window {
    std::size_t from, to;            // the starts, as positions in the text
    const char16_t* data = nullptr;  // units [base, base + size) of the text, or null
    std::size_t base = 0, size = 0;
};

std::vector<Window> windowsOf(const TextTree& text, std::size_t reach, std::size_t from, std::size_t to)
{
    std::vector<Window> windows;
    const std::size_t size = text.size();
    to = std::min(to, size);
    if (from >= to)
        return windows;
    auto copied = [&](std::size_t lo, std::size_t hi) {
        for (; lo < hi; lo += std::min(hi - lo, kCopiedStarts))
            windows.push_back({lo, lo + std::min(hi - lo, kCopiedStarts)});
    };
    std::size_t pos = from > 0 ? from - 1 : 0;
    std::size_t covered = from;
    text.read(pos, std::min(size, to + reach), [&](std::u16string_view piece) {
        const std::size_t start = pos, end = pos + piece.size();
        pos = end;
        // Starts whose unit before and whose reach after lie in the piece.
        std::size_t lo = std::max(covered, start == 0 ? 0 : start + 1);
        std::size_t hi = std::min(to, end == size ? size : end - std::min(end, reach));
        if (lo >= hi)
            return;
        copied(covered, lo);
        windows.push_back({lo, hi, piece.data(), start, piece.size()});
        covered = hi;
    });
    copied(covered, to);
    return windows;
}

// A window of the text as it is scanned: its units, where they start in the text and
// whether they end it.
struct Scan {
    const TextTree& text;
    const Compiled& pattern;
    const char16_t* w;
    std::size_t size, base;
    bool ends_text;

    // Where in w the match that starts at w[at] ends, if one does.
    std::optional<std::size_t> matchEnd(std::size_t at) const
    {
        Compiled::Verified verified = pattern.verify(w, size, at, ends_text);
        if (verified.verdict == Verdict::Undecided) {
            const std::optional<std::size_t> end = matchAt(text, pattern, base + at);
            return end ? std::optional(*end - base) : std::nullopt;
        }
        return verified.verdict == Verdict::Yes ? std::optional(verified.end) : std::nullopt;
    }
    template <class Candidate>
    bool filter(std::size_t from, std::size_t to, Candidate&& candidate) const
    {
        return pattern.filter(w, size, from, to, std::forward<Candidate>(candidate));
    }
};

// Runs `look(scan, from, to)` with the starts [from, to) of each window in order, or from
// the last when `backwards`, until it returns true.
template <class Look>
void forEachWindow(const TextTree& text, const Compiled& pattern, std::size_t from, std::size_t to, bool backwards,
                   Look&& look)
{
    std::vector<Window> windows = windowsOf(text, pattern.reach(), from, to);
    if (backwards)
        std::reverse(windows.begin(), windows.end());
    std::u16string copy;
    for (const Window& window : windows) {
        const char16_t* data = window.data;
        std::size_t base = window.base, size = window.size;
        if (!data) {
            base = window.from > 0 ? window.from - 1 : 0;
            copy = text.slice(base, window.to + pattern.reach() - base);
            data = copy.data();
            size = copy.size();
        }
        const Scan scan{text, pattern, data, size, base, base + size == text.size()};
        if (look(scan, window.from - base, window.to - base))
            return;
    }
}

}  // namespace

std::optional<Match> findFirst(const TextTree& text, const SearchPattern& search, std::size_t from, std::size_t to)
{
    std::optional<Match> first;
    if (search.empty())
        return first;
    forEachWindow(text, search.compiled(), from, to, false, [&](const Scan& scan, std::size_t lo, std::size_t hi) {
        return scan.filter(lo, hi, [&](std::size_t at) {
            const std::optional<std::size_t> end = scan.matchEnd(at);
            if (!end)
                return at + 1;
            first = Match{scan.base + at, scan.base + *end};
            return kNone;
        });
    });
    return first;
}

std::optional<Match> findLast(const TextTree& text, const SearchPattern& search, std::size_t from, std::size_t to)
{
    std::optional<Match> last;
    if (search.empty())
        return last;
    forEachWindow(text, search.compiled(), from, to, true, [&](const Scan& scan, std::size_t lo, std::size_t hi) {
        scan.filter(lo, hi, [&](std::size_t at) {
            if (const std::optional<std::size_t> end = scan.matchEnd(at))
                last = Match{scan.base + at, scan.base + *end};
            return at + 1;
        });
        // The windows come from the end: the first that holds a match holds the last.
        return last.has_value();
    });
    return last;
}

std::optional<std::size_t> matchAt(const TextTree& text, const SearchPattern& search, std::size_t pos)
{
    return search.empty() ? std::nullopt : matchAt(text, search.compiled(), pos);
}

std::size_t findEach(const TextTree& text, const SearchPattern& search, std::size_t from, std::size_t to,
                     std::size_t after, const std::function<void(Match)>& found)
{
    if (search.empty())
        return after;
    forEachWindow(text, search.compiled(), std::max(from, after), to, false,
                  [&](const Scan& scan, std::size_t lo, std::size_t hi) {
                      return scan.filter(lo, hi, [&](std::size_t at) {
                          if (scan.base + at < after)
                              return after - scan.base;
                          const std::optional<std::size_t> end = scan.matchEnd(at);
                          if (!end)
                              return at + 1;
                          after = scan.base + *end;
                          found(Match{scan.base + at, after});
                          return *end;
                      });
                  });
    return after;
}

FindRun::FindRun(TextTree text, SearchPattern pattern, std::size_t anchor, std::size_t caret, bool backwards)
    : text_(std::move(text)), pattern_(std::move(pattern)), backwards_(backwards)
{
    const std::size_t size = text_.size();
    const std::size_t from = std::min({anchor, caret, size}), to = std::min(std::max(anchor, caret), size);
    const bool match_selected = from < to && matchAt(text_, pattern_, from) == to;
    origin_ = std::min(caret, size);
    if (match_selected)
        origin_ = backwards ? from : to;
    cursor_ = origin_;
    finished_ = pattern_.empty();
}

bool FindRun::step(std::size_t units)
{
    units = std::max<std::size_t>(units, 1);
    const std::size_t size = text_.size();
    while (!finished_ && units > 0) {
        // Forwards: [origin, size), then [0, origin); backwards the same from their ends.
        const std::size_t lo = wrapped_ == backwards_ ? origin_ : 0;
        const std::size_t hi = wrapped_ == backwards_ ? size : origin_;
        const std::size_t left = backwards_ ? cursor_ - lo : hi - cursor_;
        const std::size_t take = std::min(units, left);
        if (backwards_) {
            match_ = findLast(text_, pattern_, cursor_ - take, cursor_);
            cursor_ -= take;
        } else {
            match_ = findFirst(text_, pattern_, cursor_, cursor_ + take);
            cursor_ += take;
        }
        units -= take;
        done_ += take;
        if (match_) {
            finished_ = true;
        } else if (take == left) {
            if (wrapped_) {
                finished_ = true;
            } else {
                wrapped_ = true;
                cursor_ = backwards_ ? size : 0;
            }
        }
    }
    return finished_;
}

}  // namespace porlak::memo
