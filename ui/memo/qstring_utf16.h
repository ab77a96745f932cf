#pragma once

#include <QString>

#include <string>
#include <string_view>

// QString holds UTF-16 as porlak's text does, so the two convert unit for unit.
namespace porlak {

inline QString to_qstring(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// The string's own units, valid while it is alive and unchanged.
inline std::u16string_view utf16_view(const QString& text)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size()));
}

inline std::u16string to_u16string(const QString& text)
{
    return std::u16string(utf16_view(text));
}

}  // namespace porlak
