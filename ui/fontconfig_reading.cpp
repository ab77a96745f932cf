#include "fontconfig_reading.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace porlak {

FontconfigReading::FontconfigReading()
{
    try {
        reading_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // Without a thread Qt reads the configuration itself, as it would anyway.
    }
}

FontconfigReading::~FontconfigReading()
{
    wait();
}

void FontconfigReading::wait()
{
    if (reading_.joinable())
        reading_.join();
}

}  // namespace porlak
