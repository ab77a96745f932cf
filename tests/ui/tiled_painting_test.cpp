#include "differing_pixels.h"
#include "visible_focus_style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <memory>

namespace porlak {
namespace {

struct Bar {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    qreal ratio;
};

QStyleOptionSlider bar_option(const Bar& bar)
{
    QStyleOptionSlider option;
    option.rect = QRect(QPoint(0, 0), bar.size);
    option.orientation = bar.orientation;
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (bar.orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = 0;
    option.maximum = 1000;
    option.pageStep = 100;
    option.sliderPosition = option.sliderValue = 430;
    option.subControls = QStyle::SC_All;
    // The handle drawn pressed adds its own shades to the gradients.
    option.activeSubControls = QStyle::SC_ScrollBarSlider;
    option.state |= QStyle::State_Sunken;
    return option;
}

// On a clear image a part drawn twice shows as a darker pixel; on the window's colour the
// bar's shades are laid over what is there.
QImage draw(const QStyle& style, const Bar& bar, const QColor& background)
{
    QImage image(bar.size * bar.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(bar.ratio);
    image.fill(background);
    QPainter painter(&image);
    const QStyleOptionSlider option = bar_option(bar);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter);
    return image;
}

int pooled_threads()
{
    int count = 0;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name("/proc/self/task/" + task + "/comm");
        count += name.open(QIODevice::ReadOnly) && name.readAll().startsWith("Thread (pooled)");
    }
    return count;
}

TEST(TiledPaintingTest, ScrollBarsLookAsTheBaseStyleDrawsThem)
{
    const VisibleFocusStyle tiled("Fusion");
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    const Bar bars[] = {
        {"tall", Qt::Vertical, {16, 433}, 1},    {"wide", Qt::Horizontal, {737, 16}, 1},
        {"one tile", Qt::Vertical, {16, 47}, 1}, {"a line over", Qt::Vertical, {16, 48}, 1},
        {"scaled", Qt::Vertical, {16, 301}, 2},  {"scaled wide", Qt::Horizontal, {385, 16}, 1.5},
    };
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.name);
        const QImage drawn = draw(tiled, bar, Qt::transparent);
        for (const QColor background : {QColor(Qt::transparent), QApplication::palette().window().color()})
            EXPECT_EQ(testing::differing_pixels(draw(tiled, bar, background), draw(*fusion, bar, background)), 0)
                << qPrintable(background.name(QColor::HexArgb));
        EXPECT_NE(drawn.pixel(drawn.width() / 2, drawn.height() / 2), 0u) << "nothing drawn";
    }
}

// Run alone, as CTest runs it: a thread of the pool started before would be found idle.
TEST(TiledPaintingTest, LongScrollBarsAreDrawnOnThisThread)
{
    if (pooled_threads() != 0)
        GTEST_SKIP() << "Qt's paint threads were started before this test; run it alone";
    const VisibleFocusStyle tiled("Fusion");
    const Bar bars[] = {{"tall", Qt::Vertical, {16, 1000}, 1}, {"wide", Qt::Horizontal, {1000, 16}, 1}};
    for (const Bar& bar : bars)
        draw(tiled, bar, Qt::transparent);
    EXPECT_EQ(pooled_threads(), 0);
    // The same drawn whole does start them, so the count above can see them.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    draw(*fusion, bars[0], Qt::transparent);
    EXPECT_GT(pooled_threads(), 0);
}

}  // namespace
}  // namespace porlak
