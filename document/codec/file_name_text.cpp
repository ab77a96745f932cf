#include "codec/file_name_text.h"

#include "codec/cp932.h"
#include "codec/utf8.h"

namespace porlak {

std::u16string file_name_text(std::string_view name)
{
    std::optional<std::u16string> utf8 = utf16_from_utf8(name);
    std::u16string text = utf8 ? std::move(*utf8) : cp932::decode(name);
    // A name may hold control bytes, even a line break: show them as control pictures.
    // The decoder has turned CR and CR LF into LF, so a shown CR comes from UTF-8 only.
    for (char16_t& c : text)
        if (c < 0x20)
            c = char16_t(0x2400 + c);
    return text;
}

std::string file_name_utf8(std::string_view name)
{
    return utf8_from_utf16(file_name_text(name));
}

}  // namespace porlak
