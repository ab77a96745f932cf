#include "default_failure_handler.h"
#include "ending_signals.h"
#include "fontconfig_reading.h"
#include "japanese_fonts.h"
#include "porlak_application.h"
#include "readmainF.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

bool display_available()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv)
{
    // A file-size limit then makes the write fail, which the save reports, instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    if (!display_available()) {
        std::fputs("porlak: no display to show the window on (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 2;
    }

    porlak::FontconfigReading fontconfig;
    porlak::PorlakApplication application(argc, argv);
    fontconfig.wait();
    porlak::FontReading fonts;
    porlak::Treadmain readmain;
    if (!fonts.japaneseFontInstalled())
        std::fputs("porlak: no Japanese font is installed, so Japanese text shows as empty boxes; "
                   "install one, such as fonts-ipafont-gothic and fonts-ipafont-mincho\n",
                   stderr);
    porlak::Status started;
    if (!porlak::show_failures_of([&] { started = readmain.startBrowsing(); }))
        return 1;
    if (!started.ok()) {
        porlak::show_default_failure(porlak::failure_message(started.failure()));
        return 1;
    }
    readmain.placeOnScreen();
    porlak::EndingSignals ending;
    QObject::connect(&ending, &porlak::EndingSignals::ending, &readmain, &porlak::Treadmain::endAtSignal);
    readmain.show();
    // The questions run in the application's event loop, so that a signal that ends
    // porlak while one is open ends that loop too.
    QMetaObject::invokeMethod(&readmain, &porlak::Treadmain::offerKeptTexts, Qt::QueuedConnection);
    return application.exec();
}
