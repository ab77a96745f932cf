#pragma once

#include "failure.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace porlak {

// The largest file the memo takes. A larger one fails to load and the memo keeps its text.
inline constexpr std::uintmax_t kMemoCapacity = std::uintmax_t(256) << 20;

// A file's whole text for the memo: read, line breaks normalised, decoded.
Result<std::u16string> load_memo_text(const std::filesystem::path& path);

// The memo's whole text written over the file, CR LF between lines. Text that code
// page 932 can't hold fails before anything is written.
Status save_memo_text(const std::filesystem::path& path, std::u16string_view text);

}  // namespace porlak
