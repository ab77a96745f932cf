#pragma once

#include <QFont>

#include <future>

namespace porlak {

// Lets the Windows font names the window asks for fall back to the Japanese fonts
// a Linux system has (Debian's IPA fonts first).
void install_japanese_font_substitutes();

// Whether some installed font has Japanese characters; without one they show as boxes.
bool japanese_font_installed();

// The window's font and the memo's, 12 pixels high.
QFont window_font();
QFont memo_font();

// Reads the system's fonts on a thread of its own from its creation on, while this thread
// builds the window: fontconfig takes as long to read its configuration and font list as
// the window takes to build. QFontDatabase is thread-safe, and the fallbacks Qt finds for
// the window's and the memo's font names are kept for every thread, so the window finds
// them ready. It installs the substitutes first, so that the reading finds the stand-ins.
// Made once the application object is, and ended before it is.
class FontReading {
public:
    FontReading();

    // Waits for the reading to end.
    bool japaneseFontInstalled();

private:
    std::shared_future<bool> japanese_;
};

}  // namespace porlak
