// Decoding on many threads: the bytes are cut after bytes that end a character, and each
// chunk decodes on its own into its place in one result.
#include "codec/cp932_bytes.h"
#include "codec/cp932_count.h"
#include "codec/cp932_paths.h"
#include "codec/cp932_steps.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace porlak::cp932 {
namespace {

// Every byte outside the lead ranges ends a character, so the next byte starts one, in the
// chunk as in the whole; but for a CR, whose LF would start the next chunk as a break of its own.
bool ends_chunk(unsigned char byte)
{
    return !is_lead_byte(byte) && byte != '\r';
}

// The chunks' bounds: about `chunk` bytes apart, a little less where the byte at the mark
// can't end a chunk, and more in a long run of lead-range bytes (which only the run's
// start tells how to pair).
std::vector<std::size_t> chunk_bounds(std::string_view bytes, std::size_t chunk)
{
    constexpr std::size_t kLookBack = 64;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    std::vector<std::size_t> bounds{0};
    while (bytes.size() - bounds.back() > chunk) {
        const std::size_t mark = bounds.back() + chunk;
        std::size_t cut = mark;
        while (cut > bounds.back() + 1 && mark - cut < kLookBack && !ends_chunk(b[cut - 1]))
            --cut;
        if (!ends_chunk(b[cut - 1])) {
            cut = mark;
            while (cut < bytes.size() && !ends_chunk(b[cut - 1]))
                ++cut;
        }
        if (cut >= bytes.size())
            break;
        bounds.push_back(cut);
    }
    bounds.push_back(bytes.size());
    return bounds;
}

CountRun count_run(Path path)
{
#if defined(__x86_64__)
    if (path == Path::avx2)
        return count_characters_avx2;
#endif
    (void)path;
    return nullptr;
}

// The vector loops store 8 units at a time, past the units they keep. The last 16 bytes of a
// chunk, left to the portable loop, are at least 8 characters: so no store reaches past the
// chunk's own room into the next chunk's, which another thread writes.
constexpr std::size_t kExactTail = 16;

// Decodes the chunk [p, end) into exactly [o, room_end), as many units as it has characters.
// False as soon as a character takes more than one unit (a mark or another code), with
// nothing written past room_end.
bool decode_exactly(DecodeRun run, const unsigned char* p, const unsigned char* end, char16_t* o,
                    const char16_t* room_end, const Tables& t)
{
    while (p < end) {
        const unsigned char* stop = std::size_t(end - p) > kExactTail ? end - kExactTail : end;
        (stop == end ? decode_portable : run)(p, stop, o, t);
        if (p >= stop)
            continue;
        // One general step, into a room of its own: a step reads at most the byte after it,
        // and decode_up_to keeps room for eight units more than the bytes it is given.
        char16_t step[16];
        char16_t* s = step;
        decode_up_to(decode_portable, p, p + 1, std::min(end, p + 2), s, std::end(step), t);
        if (s != step + 1)
            return false;
        *o++ = step[0];
    }
    return o == room_end;
}

// Counting takes about a tenth of the processor time that decoding does, more than the copy
// it spares. Where few threads share the work, the processor bounds it and the copy is the
// cheaper; from three threads on, memory does, and threads waiting for the chunks before
// theirs cost more.
constexpr unsigned kFewestThreadsToCount = 3;

}  // namespace

std::optional<std::u16string> decode_counted(std::string_view bytes, Path path)
{
    const CountRun count = count_run(path);
    if (!count)
        return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = count(b, b + bytes.size());
    // No more room than that, as between the places of two chunks.
    const auto room = std::make_unique_for_overwrite<char16_t[]>(units);
    if (!decode_exactly(runs_of(path).decode, b, b + bytes.size(), room.get(), room.get() + units, tables()))
        return std::nullopt;
    return std::u16string(room.get(), units);
}

std::u16string decode(std::string_view bytes, Path path, Split split)
{
    split.chunk = std::max<std::size_t>(split.chunk, 1);
    if (split.threads < 2 || bytes.size() <= split.chunk)
        return decode(bytes, path);
    const std::vector<std::size_t> bounds = chunk_bounds(bytes, split.chunk);
    const std::size_t chunks = bounds.size() - 1;
    std::size_t longest = 0;
    for (std::size_t k = 0; k < chunks; ++k)
        longest = std::max(longest, bounds[k + 1] - bounds[k]);
    // A chunk far longer than asked for (lead-range bytes without end) would need as big a
    // buffer of its own: one thread does better there.
    if (chunks < 2 || longest > 4 * std::max<std::size_t>(split.chunk, 1024))
        return decode(bytes, path);

    const DecodeRun run = runs_of(path).decode;
    const Tables& t = tables();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned threads = unsigned(std::min<std::size_t>(split.threads, chunks));
    // A mark takes up to three units a byte.
    const std::size_t buffer_units = 3 * longest + 8;
    auto decode_chunk = [&](std::size_t k, void* buffer) {
        const unsigned char* p = b + bounds[k];
        const unsigned char* const end = b + bounds[k + 1];
        char16_t* const begin = static_cast<char16_t*>(buffer);
        char16_t* o = begin;
        decode_up_to(run, p, end, end, o, begin + buffer_units, t);
        return std::size_t(o - begin);
    };

    // As in the one-thread decode, the room is a unit a byte and is not filled first: what no
    // chunk reaches is never touched.
    std::u16string out;
    std::vector<std::size_t> starts(chunks + 1, 0);
    std::size_t placed = 0;         // the chunks in place, from the first
    std::size_t first_outside = 0;  // the first chunk that did not fit
    // The room the string is asked for: libstdc++ 12 hands the operation its whole capacity.
    const std::size_t room = bytes.size() + 8;
    out.resize_and_overwrite(room, [&](char16_t* data, std::size_t) {
        prefer_huge_pages(data, room * sizeof(char16_t));
        // Where the processor counts characters fast, each chunk is counted, and decoded
        // straight into its place once the chunks before it are counted: right for every chunk
        // of plain characters, a unit each, as nearly all text is. Counting is quick beside
        // decoding, so a thread the system holds back keeps the others waiting only briefly,
        // and the chunk it decodes stays in its cache between the two.
        if (const CountRun count = threads >= kFewestThreadsToCount ? count_run(path) : nullptr) {
            std::atomic<std::size_t> first_odd{chunks};
            const std::vector<std::size_t> counted = place_chunks(
                chunks, threads, 0, [&](std::size_t k, void*) { return count(b + bounds[k], b + bounds[k + 1]); },
                [&](std::size_t k, std::size_t start, const void*, std::size_t size) {
                    // A chunk past one that decodes again decodes again too.
                    if (k < first_odd.load(std::memory_order_relaxed) &&
                        !decode_exactly(run, b + bounds[k], b + bounds[k + 1], data + start, data + start + size, t))
                        lower_to(first_odd, k);
                });
            placed = first_odd.load();
            std::copy(counted.begin(), counted.begin() + std::ptrdiff_t(placed) + 1, starts.begin());
            if (placed == chunks) {
                first_outside = chunks;
                return starts.back();
            }
        }
        // The rest decode into buffers and are copied to their places once their sizes are
        // known. Where marks outgrow the room, the chunks past it decode again once the
        // whole size is known.
        const std::size_t base = starts[placed];
        const std::vector<std::size_t> rest = place_chunks(
            chunks - placed, threads, buffer_units * sizeof(char16_t),
            [&](std::size_t k, void* buffer) { return decode_chunk(placed + k, buffer); },
            [&](std::size_t, std::size_t start, const void* buffer, std::size_t size) {
                if (base + start + size <= room)
                    std::memcpy(data + base + start, buffer, size * sizeof(char16_t));
            });
        for (std::size_t k = placed; k <= chunks; ++k)
            starts[k] = base + rest[k - placed];
        first_outside = placed;
        while (first_outside < chunks && starts[first_outside + 1] <= room)
            ++first_outside;
        return starts[first_outside];
    });
    if (first_outside == chunks)
        return out;
    // A new string rather than a grown one: the part already decoded is copied on all threads
    // into huge pages, and the room is the size now known, not twice the old one.
    std::u16string whole;
    const std::size_t total = starts.back(), outside = starts[first_outside];
    whole.resize_and_overwrite(total, [&](char16_t* data, std::size_t) {
        prefer_huge_pages(data, total * sizeof(char16_t));
        run_chunks(0, first_outside, threads, [&](std::size_t k, unsigned) {
            std::memcpy(data + starts[k], out.data() + starts[k], (starts[k + 1] - starts[k]) * sizeof(char16_t));
        });
        place_chunks(
            chunks - first_outside, threads, buffer_units * sizeof(char16_t),
            [&](std::size_t k, void* buffer) { return decode_chunk(first_outside + k, buffer); },
            [&](std::size_t, std::size_t start, const void* buffer, std::size_t size) {
                std::memcpy(data + outside + start, buffer, size * sizeof(char16_t));
            });
        return total;
    });
    return whole;
}

}  // namespace porlak::cp932
