// The plain table loops: the fast paths on any processor, and the reference that the
// vector loops are tested against.
#include "codec/cp932_runs.h"

namespace porlak::cp932 {

namespace {

// Stops when fewer than four bytes are left. The loops run in runs of pairs and of single
// bytes, where their branches are predictable, so the next position never waits for a
// table load.
void decode_runs(const unsigned char*& p, const unsigned char* end, char16_t*& o, const Tables& t)
{
    const std::uint16_t* row = t.row;
    const char16_t* pair = t.pair_character;
    const char16_t* single = t.single_character;
    while (end - p >= 4) {
        while (end - p >= 4) {
            unsigned r0 = row[p[0]], r1 = row[p[2]];
            if (!r0 || !r1)
                break;
            char16_t c0 = pair[r0 + p[1]], c1 = pair[r1 + p[3]];
            if (!c0 || !c1)
                break;
            o[0] = c0;
            o[1] = c1;
            o += 2;
            p += 4;
        }
        while (end - p >= 4) {
            unsigned r = row[p[0]];
            if (!r)
                break;
            char16_t c = pair[r + p[1]];
            if (!c)
                return;
            *o++ = c;
            p += 2;
        }
        while (end - p >= 4) {
            unsigned b0 = p[0], b1 = p[1];
            if (row[b0] | row[b1])
                break;
            char16_t c0 = single[b0], c1 = single[b1];
            if (!c0 || !c1)
                break;
            o[0] = c0;
            o[1] = c1;
            o += 2;
            p += 2;
        }
        if (end - p < 4)
            return;
        unsigned b = p[0];
        if (row[b])
            continue;
        char16_t c = single[b];
        if (!c)
            return;
        *o++ = c;
        ++p;
    }
}

}  // namespace

void decode_portable(const unsigned char*& p_ref, const unsigned char* end, char16_t*& o_ref, const Tables& t)
{
    // Kept in registers: the caller's pointers are written back once.
    const unsigned char* p = p_ref;
    char16_t* o = o_ref;
    decode_runs(p, end, o, t);
    p_ref = p;
    o_ref = o;
}

void encode_portable(const char16_t*& u_ref, const char16_t* end, char*& o_ref, const Tables& t)
{
    // Kept in registers: a byte written through o could otherwise be the caller's pointer.
    const char16_t* u = u_ref;
    char* o = o_ref;
    for (; u < end; ++u) {
        std::uint16_t code = t.code[*u];
        if (code == kNoCode)
            break;
        // Both bytes are stored, and the pointer moves by one for a single byte.
        bool two = code > 0xFF;
        o[0] = char(two ? code >> 8 : code);
        o[1] = char(code);
        o += 1 + two;
    }
    u_ref = u;
    o_ref = o;
}

}  // namespace porlak::cp932
