#pragma once

#include "codec/cp932_bytes.h"

// The characters of code page 932's two-byte codes, as the platform's own table has them.
namespace porlak::cp932 {

// The character of each pair, by lead index and trail byte, 0 where the pair is not assigned.
extern const char16_t kPairCharacters[kLeadCount][kTrailCount];

}  // namespace porlak::cp932
