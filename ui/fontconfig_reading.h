#pragma once

#include <thread>

namespace porlak {

// Reads fontconfig's configuration and font caches on a thread of its own while the
// application object connects to the display: that takes about as long as the rest of
// the font list, and Qt's font database, filled later, then finds it read. Made before
// the application object; wait() must return before Qt first asks fontconfig, since two
// readings at once would each read it all.
class FontconfigReading {
public:
    FontconfigReading();
    ~FontconfigReading();
    FontconfigReading(const FontconfigReading&) = delete;
    FontconfigReading& operator=(const FontconfigReading&) = delete;

    void wait();

private:
    std::thread reading_;
};

}  // namespace porlak
