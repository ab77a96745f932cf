#pragma once

#include <QString>

namespace porlak {

// Whether the desktop's language is Japanese: the first of its UI languages.
bool japanese_desktop();

// One of porlak's own texts in the desktop's language: the Japanese words on a Japanese
// desktop, the English ones on any other. Both are given where the text is used, so each
// window keeps its words beside the code that shows them.
QString desktop_text(const char16_t* english, const char16_t* japanese);

}  // namespace porlak
