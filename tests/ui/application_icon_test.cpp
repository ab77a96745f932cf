#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace porlak::testing {
namespace {

// Pixels of the big drawing's red seal; at 16 and 22 pixels it would read as an error mark.
int red_pixels(const QImage& image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            red += colour.alpha() > 128 && colour.red() > 150 && colour.green() < 80 && colour.blue() < 80;
        }
    return red;
}

TEST(ApplicationIcon, SmallSizesShowTheEditorAndLargeOnesTheSeal)
{
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 22}) {
        const QImage small = icon.pixmap(QSize(size, size), 1.0).toImage();
        EXPECT_EQ(small.size(), QSize(size, size));
        EXPECT_EQ(red_pixels(small), 0) << size << " pixels";
    }
    for (const int size : {32, 48, 128}) {
        const QImage large = icon.pixmap(QSize(size, size), 1.0).toImage();
        EXPECT_EQ(large.size(), QSize(size, size));
        EXPECT_GT(red_pixels(large), size * size / 20) << size << " pixels";
    }
}

TEST(ApplicationIcon, MessageBoxesCarryIt)
{
    // A failure box is made without a parent, away from the main window.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("porlak"), QStringLiteral("x"));
    const QImage shown = box.windowIcon().pixmap(QSize(48, 48), 1.0).toImage();
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(shown, QApplication::windowIcon().pixmap(QSize(48, 48), 1.0).toImage());
}

}  // namespace
}  // namespace porlak::testing
