/*
 * Draws the same small group box with VisibleFocusStyle built on Fusion and with Qt's own Fusion
 * style, and expects no pixel to differ between the two images. A Box row sets the title, the
 * check box and the device pixel ratio, drawn() turns a row and a style into an image, and the
 * test compares the pair for each row.
 */
#include "differing_pixels.h"
#include "visible_focus_style.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QRadioButton>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace porlak {
namespace {

struct Box {
    const char* name;
    const char* title;
    bool checkable;
    qreal ratio;
};

QImage drawn(QStyle& style, const Box& box)
{
    QGroupBox group(QString::fromUtf8(box.title));
    group.setStyle(&style);
    group.setCheckable(box.checkable);
    auto* layout = new QVBoxLayout(&group);
    layout->addWidget(new QRadioButton(QStringLiteral("1")));
    group.resize(121, 97);
    // QWidget::setStyle doesn't reach child widgets, so without this loop the radio button would
    // be drawn in the application's style.
    for (QWidget* child : group.findChildren<QWidget*>())
        child->setStyle(&style);
    // At ratio 1.5 the box of 121 by 97 needs 182 by 146 pixels, since QSize rounds.
    QImage image(group.size() * box.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(box.ratio);
    image.fill(Qt::transparent);
    group.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(FusionGroupFrameTest, GroupBoxesLookAsFusionDrawsThem)
{
    // porlak's radio group has no title; the others show where the frame starts below one.
    const Box boxes[] = {{"untitled", "", false, 1.0},
                         {"untitled at scale 2", "", false, 2.0},
                         {"titled", "Scroll bars", false, 1.0},
                         {"checkable", "", true, 1.0},
                         {"titled at scale 1.5", "スクロールバー", false, 1.5}};
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    VisibleFocusStyle porlak(QStringLiteral("Fusion"));
    for (const Box& box : boxes) {
        EXPECT_EQ(testing::differing_pixels(drawn(porlak, box), drawn(*fusion, box)), 0) << box.name;
    }
}

}  // namespace
}  // namespace porlak
