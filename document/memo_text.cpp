#include "memo_text.h"

#include "cp932.h"
#include "text_file.h"
#include "utf8.h"

#include <cstdio>

namespace porlak {

Result<std::u16string> load_memo_text(const std::filesystem::path& path)
{
    Result<std::string> bytes = read_file(path, kMemoCapacity);
    if (!bytes)
        return bytes.failure();
    // The decoder widens lone CRs and LFs to line breaks just as the normalisation does.
    return cp932::decode(bytes.value());
}

Status save_memo_text(const std::filesystem::path& path, std::u16string_view text)
{
    if (path.empty())
        return Failure{path, "No file to save to"};
    auto encoded = cp932::encode(text);
    if (auto* error = std::get_if<cp932::EncodeError>(&encoded)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(error->character));
        return Failure{path, "\u201C" + utf8_of(error->character) + "\u201D (" + code + ") on line " +
                                 std::to_string(error->line) + " can't be written in Shift-JIS"};
    }
    return write_file(path, std::get<std::string>(encoded));
}

}  // namespace porlak
