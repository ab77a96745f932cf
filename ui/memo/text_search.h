#pragma once

#include "text_tree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace porlak::memo {

// Find's two choices; off, A matches a and ａ, and ｶﾞ matches ガ.
struct SearchOptions {
    bool match_case = false;
    bool match_width = false;

    bool operator==(const SearchOptions&) const = default;
};

// Text in the memo that matches: units [from, to).
struct Match {
    std::size_t from = 0, to = 0;

    bool operator==(const Match&) const = default;
};

// What find looks for: a text compiled for its options. Text and pattern are compared a
// character at a time, as the caret steps over them:
// - Without "Match case", letters fold their case (ASCII, full-width Latin, Greek, Cyrillic
//   and the rest of Unicode's simple folding); without "Match width", the full-width and
//   half-width forms of a character are one (Ａ and A, ｶ and カ, the full-width space and
//   the space), and a half-width kana with its voiced mark is its full-width voiced kana
//   (ｶﾞ is ガ, ﾊﾟ is パ). Hiragana and katakana are never one.
// - A half-width voiced mark belongs to the character before it: no match starts at one or
//   ends before one, so ｶ never matches half of ｶﾞ.
// - The codec's mark for a byte that is no character (U+FFFD with the selector that names
//   the byte) is a character of its own, matched only by the same mark: a U+FFFD typed
//   never matches it. Every other variation selector, such as the codec's one on a
//   duplicate code, belongs to the character before it and changes nothing: ≒ typed finds
//   both codes of ≒, and a match takes the selector with its character.
class SearchPattern {
public:
    SearchPattern(std::u16string_view text, SearchOptions options);

    bool empty() const;

    // The pattern as the search reads it (text_search.cpp); copies share it.
    struct Compiled;
    const Compiled& compiled() const { return *compiled_; }

private:
    std::shared_ptr<const Compiled> compiled_;
};

// The first match that starts in [from, to) of the text.
std::optional<Match> findFirst(const TextTree& text, const SearchPattern& pattern, std::size_t from, std::size_t to);
// The last match that starts in [from, to).
std::optional<Match> findLast(const TextTree& text, const SearchPattern& pattern, std::size_t from, std::size_t to);
// Where the match that starts at pos ends, if one does: whether a selection is a match.
std::optional<std::size_t> matchAt(const TextTree& text, const SearchPattern& pattern, std::size_t pos);
// The matches that start in [from, to), left to right, none overlapping the one before it
// and none starting before `after`; returns where the last one ends, or `after`.
std::size_t findEach(const TextTree& text, const SearchPattern& pattern, std::size_t from, std::size_t to,
                     std::size_t after, const std::function<void(Match)>& found);

// Find Next or Find Previous, a stretch of the text at a time, so that a window can keep
// painting. It starts at the caret: forwards a match that starts there counts, and with
// a match selected the next one after it; backwards the last match that starts before
// the caret, or before the selected match. Past the end of the text it goes on from the
// start (past the start, from the end) up to where it began, and says it did.
class FindRun {
public:
    // The text searched is a copy, which stays as it was whatever happens to the memo's.
    FindRun(TextTree text, SearchPattern pattern, std::size_t anchor, std::size_t caret, bool backwards);

    // Looks at up to `units` more starts; true once it found a match or looked at all.
    bool step(std::size_t units);
    // How many starts it has looked at.
    std::size_t done() const { return done_; }
    std::optional<Match> match() const { return match_; }
    // Whether it went round an end of the text for the match.
    bool wrapped() const { return wrapped_; }

private:
    TextTree text_;
    SearchPattern pattern_;
    bool backwards_;
    // Where it began, the end of the stretch it is looking at, and how far it got.
    std::size_t origin_ = 0, cursor_ = 0;
    std::size_t done_ = 0;
    bool wrapped_ = false, finished_ = false;
    std::optional<Match> match_;
};

}  // namespace porlak::memo
