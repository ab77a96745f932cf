#pragma once

#include <cstddef>
#include <string_view>

namespace porlak::memo {

// The memo has three notions of a word, each for its own use:
// - this rule, one kind of character a word as Japanese editors see them: Ctrl+Left and
//   Ctrl+Right, Ctrl+Backspace and Ctrl+Delete, double-click selection;
// - what a screen reader asks for as a word, which is this same rule (text_memo_accessible);
// - the caret's clusters (isClusterStart, wrap_rules.h), the smallest units the caret, the
//   selection and Backspace go by, out of which this rule's words are made.
//
// What a character counts as when words are found, the way Japanese editors see them.
enum class CharKind {
    Space,  // space, tab, ideographic space
    Kanji,  // ideographs, with 々 〆 〇 ヵ ヶ
    Hiragana,
    Katakana,        // with ー
    FullWidthAlnum,  // Ａ-Ｚ ａ-ｚ ０-９
    HalfWidthKana,   // ｦ-ﾝ
    Alnum,           // ASCII letters, digits and underscore, and the letters of other alphabets
    Joining,         // belongs to the character before it, as joinsPrevious (wrap_rules.h) tells
    Alone,           // punctuation and every other symbol: each is a word of its own
};

CharKind charKind(char32_t c);

// A word is a run of characters of one kind (spaces included); a character of kind Alone is a
// word by itself, and a joining character goes with its base. These give the edges of the
// word around a position of `text` (UTF-16): the end of the word that starts at or holds
// `pos`, and the start of the word that ends at or holds `pos`. Neither splits a surrogate
// pair or a character from what joins it.
std::size_t wordEnd(std::u16string_view text, std::size_t pos);
std::size_t wordStart(std::u16string_view text, std::size_t pos);

// Whether the word that starts at `pos` is made of spaces.
bool isSpaceAt(std::u16string_view text, std::size_t pos);

}  // namespace porlak::memo
