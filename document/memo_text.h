#pragma once

#include "failure.h"
#include "files/file_origin.h"
#include "recovery/text_source.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace porlak {

// The largest file the memo takes, counted with its line breaks as CR LF, as a save
// writes them. A larger one fails to load and the memo keeps its text.
inline constexpr std::uintmax_t kMemoCapacity = std::uintmax_t(1) << 30;

// A file's whole text for the memo: read and decoded, each line break one U+000A. Where
// origin is given, it tells which file system the file was read from. A file larger than
// the capacity (kMemoCapacity but in tests), or whose text would be once saved, fails with
// a reason that names the capacity.
Result<std::u16string> load_memo_text(const std::filesystem::path& path, FileOrigin* origin = nullptr,
                                      std::uintmax_t capacity = kMemoCapacity);

// The memo's whole text written over the file, CR LF between lines. Text that code
// page 932 can't hold fails before anything is written. With the origin of the load,
// a file that is gone is not made anew on another file system.
// A text whose bytes would be more than the capacity (kMemoCapacity but in tests) fails
// too, for it could not be loaded again.
Status save_memo_text(const std::filesystem::path& path, const TextSource& text, const FileOrigin* origin = nullptr,
                      std::uintmax_t capacity = kMemoCapacity);
Status save_memo_text(const std::filesystem::path& path, std::u16string_view text, const FileOrigin* origin = nullptr,
                      std::uintmax_t capacity = kMemoCapacity);

}  // namespace porlak
