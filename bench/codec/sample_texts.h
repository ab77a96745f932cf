#pragma once

#include <cstddef>
#include <string>

// The texts the codec benchmark converts, generated from fixed seeds.
namespace porlak::bench {

// Lines like those of Japanese prose and notes: kanji and kana with some ASCII, digits,
// full-width punctuation and half-width katakana.
std::u16string japanese_text(std::size_t target_units);

// Mostly ASCII with Japanese here and there, as in CSV exports, logs and source code
// with Japanese comments.
std::u16string ascii_heavy_text(std::size_t target_units);

}  // namespace porlak::bench
