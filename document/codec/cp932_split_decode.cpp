// Decoding on many threads: the bytes are cut after bytes that end a character, and each
// chunk decodes on its own into its place in one result.
#include "codec/cp932_bytes.h"
#include "codec/cp932_paths.h"
#include "codec/cp932_steps.h"

#include <algorithm>
#include <cstring>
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

}  // namespace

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
    // chunk reaches is never touched. Where marks outgrow it, the chunks past it decode again
    // once the whole size is known.
    std::u16string out;
    std::vector<std::size_t> starts;
    std::size_t first_outside = 0;  // the first chunk that did not fit
    // The room the string is asked for: libstdc++ 12 hands the operation its whole capacity.
    const std::size_t room = bytes.size() + 8;
    out.resize_and_overwrite(room, [&](char16_t* data, std::size_t) {
        prefer_huge_pages(data, room * sizeof(char16_t));
        starts = place_chunks(chunks, threads, buffer_units * sizeof(char16_t), decode_chunk,
                              [&](std::size_t, std::size_t start, const void* buffer, std::size_t size) {
                                  if (start + size <= room)
                                      std::memcpy(data + start, buffer, size * sizeof(char16_t));
                              });
        while (first_outside < chunks && starts[first_outside + 1] <= room)
            ++first_outside;
        return starts[first_outside];
    });
    if (first_outside == chunks)
        return out;
    // A new string rather than a grown one: the part already decoded is copied on all threads
    // into huge pages, and the room is the size now known, not twice the old one.
    std::u16string whole;
    const std::size_t total = starts.back(), base = starts[first_outside];
    whole.resize_and_overwrite(total, [&](char16_t* data, std::size_t) {
        prefer_huge_pages(data, total * sizeof(char16_t));
        run_chunks(0, first_outside, threads, [&](std::size_t k, unsigned) {
            std::memcpy(data + starts[k], out.data() + starts[k], (starts[k + 1] - starts[k]) * sizeof(char16_t));
        });
        place_chunks(
            chunks - first_outside, threads, buffer_units * sizeof(char16_t),
            [&](std::size_t k, void* buffer) { return decode_chunk(first_outside + k, buffer); },
            [&](std::size_t, std::size_t start, const void* buffer, std::size_t size) {
                std::memcpy(data + base + start, buffer, size * sizeof(char16_t));
            });
        return total;
    });
    return whole;
}

}  // namespace porlak::cp932
