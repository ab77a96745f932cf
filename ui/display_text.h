#pragma once

#include <QString>

#include <filesystem>
#include <string_view>

namespace porlak {

// A path or name's bytes as the user reads them; never used to find the file again.
QString display_text(std::string_view bytes);
QString display_path(const std::filesystem::path& path);

}  // namespace porlak
