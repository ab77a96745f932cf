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
    // The decoder turns every line break, a lone CR or LF too, into one U+000A.
    std::u16string text = cp932::decode(bytes.value());
    // A lone CR or LF is saved as CR LF, which can take a file that fits past the
    // capacity, and then it could never be saved back. The memo counts its text's size the same way.
    if (text.size() * cp932::kMostBytesPerUnit > kMemoCapacity && cp932::encoded_size_bound(text) > kMemoCapacity)
        return system_failure(path, EFBIG);
    return text;
}

Status save_memo_text(const std::filesystem::path& path, std::u16string_view text, const FileOrigin* origin)
{
    const Result<std::string, cp932::EncodeError> encoded = cp932::encode(text);
    if (!encoded.ok()) {
        const cp932::EncodeError& error = encoded.failure();
        return Failure{path, quoted_character(error.character) + " on line " + std::to_string(error.line) +
                                 " can't be written in Shift-JIS"};
    }
    const std::string& bytes = encoded.value();
    // What is written must load again, and load as the text the memo shows.
    if (bytes.size() > kMemoCapacity)
        return Failure{path, "at " + std::to_string(bytes.size()) + " bytes the file would be larger than " +
                                 std::to_string(kMemoCapacity >> 20) + " MiB, the most porlak opens"};
    if (const BasicStatus<cp932::RoundTripError> loads_back = cp932::check_round_trip(text, bytes); !loads_back.ok())
        return Failure{path, loads_back.failure().reason};
    return write_file(path, bytes, origin);
}

}  // namespace porlak
