#pragma once

#include <QFont>

#include <future>

namespace porlak {

// Lets the Windows font names the window asks for fall back to the Japanese fonts
// a Linux system has (Debian's IPA fonts first).
void install_japanese_font_substitutes();

// Whether some installed font has Japanese characters; without one they show as boxes.
bool japanese_font_installed();

// The window's font and the memo's, 12 pixels high: "ＭＳ Ｐゴシック" and "ＭＳ 明朝" where they
// are installed, else the first of their stand-ins that is.
QFont window_font();
QFont memo_font();

// Reads the system's font list into Qt's font database on a thread of its own from its
// creation on, while this thread builds the window (3 ms); QFontDatabase is thread-safe and
// its list is every thread's. It installs the substitutes first, for the window's fonts to
// name. Made once the application object is, and ended before it is.
class FontReading {
public:
    FontReading();

    // Waits for the reading to end.
    bool japaneseFontInstalled();

private:
    std::shared_future<bool> japanese_;
};

}  // namespace porlak
