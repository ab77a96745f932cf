#include "memo_text.h"

#include "codec/cp932.h"
#include "codec/encoded_size.h"
#include "codec/round_trip.h"
#include "codec/utf8.h"
#include "files/text_file.h"

#include <cerrno>

namespace porlak {

Result<std::u16string> load_memo_text(const std::filesystem::path& path, FileOrigin* origin)
{
    Result<std::string> bytes = read_file(path, kMemoCapacity, origin);
    if (!bytes.ok())
        return bytes.failure();
    // The decoder widens lone CRs and LFs to line breaks just as the normalisation does.
    std::u16string text = cp932::decode(bytes.value());
    // Widened line breaks can take a file that fits past the capacity, and then it could
    // never be saved back. The memo weighs its text the same way.
    if (text.size() * cp932::kMostBytesPerUnit > kMemoCapacity && cp932::encoded_size_bound(text) > kMemoCapacity)
        return system_failure(path, EFBIG);
    return text;
}

Status save_memo_text(const std::filesystem::path& path, std::u16string_view text, const FileOrigin* origin)
{
    auto encoded = cp932::encode(text);
    if (auto* error = std::get_if<cp932::EncodeError>(&encoded)) {
        return Failure{path, quoted_character(error->character) + " on line " + std::to_string(error->line) +
                                 " can't be written in Shift-JIS"};
    }
    const std::string& bytes = std::get<std::string>(encoded);
    // What is written must load again, and load as the text the memo shows.
    if (bytes.size() > kMemoCapacity)
        return Failure{path, "at " + std::to_string(bytes.size()) + " bytes the file would be larger than " +
                                 std::to_string(kMemoCapacity >> 20) + " MiB, the most porlak opens"};
    if (auto error = cp932::check_round_trip(text, bytes))
        return Failure{path, error->reason};
    return write_file(path, bytes, origin);
}

}  // namespace porlak
