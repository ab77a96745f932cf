#include "memo_text.h"

#include "codec/cp932.h"
#include "codec/round_trip.h"
#include "codec/saved_size.h"
#include "codec/utf8.h"
#include "files/file_writes.h"
#include "files/text_file.h"

#include <cerrno>
#include <cstring>
#include <variant>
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
    // Encoded from the text's own pieces a chunk at a time, as it is checked and again as it
    // is written: a flat copy of the whole text, or its whole bytes, would cost as much
    // memory as the text or its file.
    std::vector<std::u16string_view> pieces;
    text.read([&](std::u16string_view piece) { pieces.push_back(piece); });
    const cp932::SavedBytes bytes(pieces);
    if (const BasicStatus<cp932::SaveRefusal> checked = bytes.check(); !checked.ok()) {
        if (const auto* error = std::get_if<cp932::EncodeError>(&checked.failure()))
            return Failure{path, quoted_character(error->character) + " on line " + std::to_string(error->line) +
                                     " can't be written in Shift-JIS"};
        // What is written must load again, and load as the text the memo shows.
        return Failure{path, std::get<cp932::RoundTripError>(checked.failure()).reason};
    }
    if (bytes.size() > capacity)
        return Failure{path, "at " + std::to_string(bytes.size()) + " bytes the file would be larger than " +
                                 std::to_string(capacity >> 20) + " MiB, the most porlak opens"};
    struct Encoded : ByteSource {
        const cp932::SavedBytes& bytes;
        explicit Encoded(const cp932::SavedBytes& saved) : bytes(saved) {}
        std::uint64_t size() const override { return bytes.size(); }
        int write(int fd, std::uint64_t from, std::uint64_t to) const override
        {
            return bytes.write(from, to, [fd](std::string_view part, std::uint64_t offset) {
                return write_all(fd, part, off_t(offset));
            });
        }
    };
    return write_file(path, Encoded(bytes), origin);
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
