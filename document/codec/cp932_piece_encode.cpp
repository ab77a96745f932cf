// Encoding a text held in pieces, on many threads: the text is cut before units that start
// a character, each chunk is encoded on its own, and where a piece ends inside a character
// its units are joined in a small seam first.
#include "codec/cp932_chunk_encode.h"
#include "codec/cp932_paths.h"
#include "codec/cp932_piece_cuts.h"
#include "codec/cp932_steps.h"
#include "codec/piece_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

namespace porlak::cp932 {
namespace {

// A seam this long without a place to cut holds a unit that has no code among its first
// four: no character of the codec's is longer than three units (a mark or a character with
// its selector), and the unit after one always starts a chunk unless it is an error.
constexpr std::size_t kLongestSeam = 8;

// Encodes [begin, end) of the text, both places where it can be cut, into out, two bytes a
// unit at most.
ChunkEncoding encode_chunk(EncodeRun run, const PieceText& text, std::size_t begin, std::size_t end, char* out)
{
    const Tables& t = tables();
    char* o = out;
    std::optional<std::size_t> error;
    std::u16string seam;  // a character that a piece's end cuts, from its start
    std::size_t seam_at = 0;
    auto put = [&](std::u16string_view units, std::size_t at) {
        const char16_t* u = units.data();
        if (!encode_up_to(run, units, u, units.data() + units.size(), o, t))
            error = at + std::size_t(u - units.data());
    };
    text.read(begin, end, [&](std::u16string_view part, std::size_t at) {
        if (error)
            return;
        std::size_t k = 0;
        if (!seam.empty()) {
            while (k < part.size() && !cuts_before(seam.back(), part[k]) && seam.size() < kLongestSeam)
                seam += part[k++];
            if (k == part.size() && seam.size() < kLongestSeam)
                return;
            put(seam, seam_at);
            seam.clear();
            if (error || k == part.size())
                return;
        }
        // The part up to its last place to cut goes straight; the rest waits for the next part.
        std::size_t cut = part.size() - 1;
        while (cut > k && part.size() - cut < kLongestSeam && !cuts_before(part[cut - 1], part[cut]))
            --cut;
        if (cut == k) {
            seam.assign(part.substr(k));
            seam_at = at + k;
            return;
        }
        if (!cuts_before(part[cut - 1], part[cut]))
            cut = part.size();
        put(part.substr(k, cut - k), at + k);
        if (!error && cut < part.size()) {
            seam.assign(part.substr(cut));
            seam_at = at + cut;
        }
    });
    if (!error && !seam.empty())
        put(seam, seam_at);
    return {o, error};
}

EncodeError unencodable(const PieceText& text, std::size_t i)
{
    return EncodeError{text.code_point_at(i), text.line_of(i)};
}

}  // namespace

Result<std::string, EncodeError> encode(std::span<const std::u16string_view> pieces, Path path, Split split)
{
    const std::size_t chunk = std::max<std::size_t>(split.chunk, 1);
    if (pieces.size() == 1 && (split.threads < 2 || pieces[0].size() < 2 * chunk))
        return encode(pieces[0], path);
    const PieceText text(pieces);

    const EncodeRun run = runs_of(path).encode;
    const std::vector<std::size_t> bounds = piece_cuts(text, split.threads < 2 ? text.size() + 1 : chunk, cuts_before);
    const std::size_t chunks = bounds.size() - 1;
    std::size_t longest = 0;
    for (std::size_t k = 0; k < chunks; ++k)
        longest = std::max(longest, bounds[k + 1] - bounds[k]);
    std::vector<std::optional<std::size_t>> errors(chunks);
    std::string out;
    // Each unit yields at most two bytes; as in decode, the room is not filled first.
    out.resize_and_overwrite(text.size() * 2 + 8, [&](char* data, std::size_t) {
        if (chunks == 1 || split.threads < 2) {
            ChunkEncoding whole = encode_chunk(run, text, 0, text.size(), data);
            errors[0] = whole.error;
            return std::size_t(whole.end - data);
        }
        const unsigned threads = unsigned(std::min<std::size_t>(split.threads, chunks));
        prefer_huge_pages(data, text.size() * 2 + 8);
        std::atomic<std::size_t> first_error{chunks};
        const std::vector<std::size_t> starts = place_chunks(
            chunks, threads, 2 * longest + 8,
            [&](std::size_t k, void* buffer) -> std::size_t {
                // Past a chunk that failed nothing counts.
                if (k > first_error.load(std::memory_order_relaxed))
                    return 0;
                char* const begin = static_cast<char*>(buffer);
                const ChunkEncoding encoded = encode_chunk(run, text, bounds[k], bounds[k + 1], begin);
                errors[k] = encoded.error;
                if (encoded.error)
                    lower_to(first_error, k);
                return std::size_t(encoded.end - begin);
            },
            [&](std::size_t, std::size_t start, const void* buffer, std::size_t size) {
                std::memcpy(data + start, buffer, size);
            });
        return starts.back();
    });
    for (const std::optional<std::size_t>& error : errors)
        if (error)
            return unencodable(text, *error);
    return out;
}

ChunkEncoding encode_into(const PieceText& text, std::size_t begin, std::size_t end, char* out, Path path)
{
    return encode_chunk(runs_of(path).encode, text, begin, end, out);
}

}  // namespace porlak::cp932
