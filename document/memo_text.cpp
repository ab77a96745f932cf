#include "memo_text.h"

#include "codec/cp932.h"
#include "codec/round_trip.h"
#include "codec/saved_size.h"
#include "codec/utf8.h"
#include "files/text_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace porlak {

Result<std::u16string> load_memo_text(const std::filesystem::path& path, FileOrigin* origin, std::uintmax_t capacity)
{
    Result<std::string> bytes = read_file(path, capacity, origin);
    if (!bytes.ok()) {
        if (bytes.failure().reason == std::strerror(EFBIG))
            return Failure{path,
                           "the file is larger than " + std::to_string(capacity >> 20) + " MiB, the most porlak opens"};
        return bytes.failure();
    }
    // A lone CR or LF is saved as CR LF, which can take a file that fits past the
    // capacity, and then it could never be saved back. Counted on the bytes, which no
    // more than double, so the text is weighed only once, by the memo.
    const std::string& read = bytes.value();
    if (read.size() > capacity / 2) {
        if (const std::uint64_t saved = cp932::saved_size(read); saved > capacity)
            return Failure{path, "with its line breaks as CR LF the file would take " + std::to_string(saved) +
                                     " bytes, more than the " + std::to_string(capacity >> 20) + " MiB porlak opens"};
    }
    // The decoder turns every line break, a lone CR or LF too, into one U+000A.
    return cp932::decode(read);
}

Status save_memo_text(const std::filesystem::path& path, const TextSource& text, const FileOrigin* origin,
                      std::uintmax_t capacity)
{
    // Encoded and checked from the text's own pieces: a flat copy of the whole text would
    // cost as much memory as the text itself.
    std::vector<std::u16string_view> pieces;
    text.read([&](std::u16string_view piece) { pieces.push_back(piece); });
    const Result<std::string, cp932::EncodeError> encoded = cp932::encode(pieces);
    if (!encoded.ok()) {
        const cp932::EncodeError& error = encoded.failure();
        return Failure{path, quoted_character(error.character) + " on line " + std::to_string(error.line) +
                                 " can't be written in Shift-JIS"};
    }
    const std::string& bytes = encoded.value();
    // What is written must load again, and load as the text the memo shows.
    if (bytes.size() > capacity)
        return Failure{path, "at " + std::to_string(bytes.size()) + " bytes the file would be larger than " +
                                 std::to_string(capacity >> 20) + " MiB, the most porlak opens"};
    if (const BasicStatus<cp932::RoundTripError> loads_back = cp932::check_round_trip(pieces, bytes); !loads_back.ok())
        return Failure{path, loads_back.failure().reason};
    return write_file(path, bytes, origin);
}

Status save_memo_text(const std::filesystem::path& path, std::u16string_view text, const FileOrigin* origin,
                      std::uintmax_t capacity)
{
    struct Whole : TextSource {
        std::u16string_view text;
        explicit Whole(std::u16string_view whole) : text(whole) {}
        std::size_t size() const override { return text.size(); }
        void read(const std::function<void(std::u16string_view)>& piece) const override { piece(text); }
    };
    return save_memo_text(path, Whole(text), origin, capacity);
}

}  // namespace porlak
