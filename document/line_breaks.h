#pragma once

#include "code_page.h"

#include <string>

namespace porlak {

// Every line break becomes CR LF: a lone CR or a lone LF is widened, CR LF stays.
// A lead byte of the code page is copied with the byte after it, which is then no
// line break. Returns the input itself when nothing needs changing.
std::string normalise_line_breaks(std::string bytes, CodePage code_page = kSystemCodePage);

}  // namespace porlak
