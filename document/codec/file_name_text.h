#pragma once

#include <string>
#include <string_view>

namespace porlak {

// A file name's bytes as the user should read them: UTF-8 when the name is valid
// UTF-8, otherwise code page 932 with the codec's mark for bytes that are no character.
// For display only: files are always opened by their bytes.
std::u16string file_name_text(std::string_view name);
// The same as UTF-8, for messages.
std::string file_name_utf8(std::string_view name);

}  // namespace porlak
