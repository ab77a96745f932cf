/*
 * Converts file name bytes to a QString through file_name_text; paths take the same route by their
 * native bytes.
 */
#include "display_text.h"

#include "codec/file_name_text.h"
#include "qstring_utf16.h"

namespace porlak {

QString display_text(std::string_view bytes)
{
    return to_qstring(file_name_text(bytes));
}

QString display_path(const std::filesystem::path& path)
{
    return display_text(std::string_view(path.native()));
}

}  // namespace porlak
