#pragma once

#include <QFont>

namespace porlak {

// Lets the Windows font names the window asks for fall back to the Japanese fonts
// a Linux system has (Debian's IPA fonts first).
void install_japanese_font_substitutes();

// Whether some installed font has Japanese characters; without one they show as boxes.
bool japanese_font_installed();

// The window's font and the memo's, 12 pixels high.
QFont window_font();
QFont memo_font();

}  // namespace porlak
