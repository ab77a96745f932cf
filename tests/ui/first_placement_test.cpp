#include "window_fixture.h"

#include <QScreen>
#include <QTest>

namespace porlak::testing {
namespace {

using FirstPlacement = WindowFixture;

// The first size is the form's where it fits the screen's available area, smaller where it
// doesn't but never below the smallest window, and the window is centred in that area.
// tests/ui/CMakeLists.txt runs this again under several scale factors and screens.
TEST_F(FirstPlacement, FitsTheAvailableAreaAndIsCentredInIt)
{
    start();
    // Sizes as they were before the first placement do not matter.
    window_->resize(1500, 1200);
    window_->placeOnScreen();
    QTest::qWait(0);

    const QScreen* screen = window_->screen();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    if (!scale.isEmpty()) {
        ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), scale.toDouble()) << "the scale factor took effect";
    }
    const QRect area = screen->availableGeometry();
    const QRect outer = window_->frameGeometry();
    const QSize client = window_->size();
    const QSize form(Treadmain::kClientWidth, Treadmain::kClientHeight);
    const QSize smallest(Treadmain::kMinWidth, Treadmain::kMinHeight);
    SCOPED_TRACE(::testing::Message() << "area " << area.width() << "x" << area.height() << "+" << area.x() << "+"
                                      << area.y() << ", scale " << screen->devicePixelRatio() << ", window "
                                      << outer.width() << "x" << outer.height() << "+" << outer.x() << "+"
                                      << outer.y());

    struct Extent {
        const char* name;
        int client, form, outer, smallest, area_start, area_length, start;
    };
    const Extent extents[] = {
        {"width", client.width(), form.width(), outer.width(), smallest.width(), area.x(), area.width(), outer.x()},
        {"height", client.height(), form.height(), outer.height(), smallest.height(), area.y(), area.height(),
         outer.y()},
    };
    for (const Extent& e : extents) {
        SCOPED_TRACE(e.name);
        const int frame = e.outer - e.client;
        if (e.form + frame <= e.area_length) {
            EXPECT_EQ(e.client, e.form) << "the form's size where it fits";
        } else {
            EXPECT_EQ(e.outer, std::max(e.area_length, e.smallest)) << "as much as fits, never below the smallest";
        }
        if (e.outer <= e.area_length) {
            int before = e.start - e.area_start, after = e.area_start + e.area_length - (e.start + e.outer);
            EXPECT_LE(std::abs(before - after), 1) << "centred: " << before << " before, " << after << " after";
        } else {
            EXPECT_EQ(e.start, e.area_start) << "too large to centre: at the area's start";
        }
    }
}

}  // namespace
}  // namespace porlak::testing
