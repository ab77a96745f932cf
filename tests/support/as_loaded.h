#pragma once

#include "codec/cp932.h"
#include "codec/utf16.h"

#include <string>
#include <string_view>

namespace porlak::testing {

// What loading the bytes written for a text should give, worked out one character at a
// time: U+000A for each line break, and every other character as the code page's own
// character for the code it is written as. Marks and selectors stay as they are.
inline std::u16string as_loaded(std::u16string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            c = '\n';
        } else if (c != '\n' && c != cp932::kMarkCharacter && !is_surrogate(c)) {
            auto bytes = cp932::encode(std::u16string_view(&c, 1));
            if (bytes.ok()) {
                std::u16string loaded = cp932::decode(bytes.value());
                if (loaded.size() == 1)
                    c = loaded[0];
            }
        }
        out += c;
    }
    return out;
}

}  // namespace porlak::testing
