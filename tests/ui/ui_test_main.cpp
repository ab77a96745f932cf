#include "japanese_fonts.h"
#include "porlak_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // CTest sets the platform; this lets the binary also run, and list its tests, by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    porlak::PorlakApplication application(argc, argv);
    porlak::install_japanese_font_substitutes();
    return RUN_ALL_TESTS();
}
