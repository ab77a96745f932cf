#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace porlak {

inline QString to_qstring(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

inline std::u16string to_u16string(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

// A path or name's bytes as the user reads them; never used to find the file again.
QString display_text(std::string_view bytes);
QString display_path(const std::filesystem::path& path);

}  // namespace porlak
