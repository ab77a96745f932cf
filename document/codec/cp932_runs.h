#pragma once

#include "codec/cp932_tables.h"

// The fast paths of the codec. Each converts from a character's start for as long as
// every character is a plain one, and returns at the first it leaves to the general step
// (or when too few units are left for it), with the pointers moved past what it did.
// Output goes only into the room the caller keeps: one unit (decode) or two bytes
// (encode) for each input unit still to come.
namespace porlak::cp932 {

using DecodeRun = void (*)(const unsigned char*& p, const unsigned char* end, char16_t*& o, const Tables& t);
using EncodeRun = void (*)(const char16_t*& u, const char16_t* end, char*& o, const Tables& t);

void decode_portable(const unsigned char*& p, const unsigned char* end, char16_t*& o, const Tables& t);
void encode_portable(const char16_t*& u, const char16_t* end, char*& o, const Tables& t);

#if defined(__x86_64__)
void encode_sse2(const char16_t*& u, const char16_t* end, char*& o, const Tables& t);
void decode_avx2(const unsigned char*& p, const unsigned char* end, char16_t*& o, const Tables& t);
void encode_avx2(const char16_t*& u, const char16_t* end, char*& o, const Tables& t);
#endif

}  // namespace porlak::cp932
