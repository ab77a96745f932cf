#pragma once

#include "codec/cp932_tables.h"

#include <cstdint>
#include <cstring>

// The vector encoders' way through a block of units that are not all ASCII: one table
// lookup per unit with no branch between them. Internal linkage on purpose: each vector file
// compiles its own copy for its own instruction set.
namespace porlak::cp932 {
namespace {

constexpr int kEncodeBlock = 16;

// Encodes kEncodeBlock units, or returns false and writes nothing that counts when one of
// them has no plain code (the portable loop then takes the block up to that unit).
inline bool encode_block(const char16_t*& u, char*& o, const Tables& t)
{
    char* out = o;
    unsigned missing = 0;
#pragma GCC unroll 16
    for (int k = 0; k < kEncodeBlock; ++k) {
        std::uint16_t bytes = t.code_bytes[u[k]];
        missing |= bytes + 1u;  // bit 16 is set by kNoCode alone
        std::memcpy(out, &bytes, 2);
        out += 1 + (bytes > 0xFF);
    }
    if (missing >> 16)
        return false;
    u += kEncodeBlock;
    o = out;
    return true;
}

}  // namespace
}  // namespace porlak::cp932
