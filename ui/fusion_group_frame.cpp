/*
 * Works out how far the title pushes the frame down, then stretches one picture over the rest, its
 * corners unscaled.
 */
#include "fusion_group_frame.h"

#include "built_in_icons.h"

#include <QGroupBox>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace porlak {

void draw_fusion_group_frame(const QStyle& style, const QStyleOption& option, QPainter& painter, const QWidget* widget)
{
    // Fusion's measures: the frame starts below the title's line, a title-less box's at once.
    constexpr int kTopMargin = 3;
    constexpr int kCorner = 6;
    // Made at the first call and kept; a QPixmap needs the application object to exist by then.
    static const QPixmap picture = QPixmap::fromImage(built_in_picture("fusion-group-frame"));
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    // A widget that is null or no group box counts as titled; indicator 13 and font height 16 give
    // 16 + 3 = 19.
    const int top = box && !box->isCheckable() && box->title().isEmpty()
                        ? kTopMargin
                        : std::max(style.pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, widget),
                                   option.fontMetrics.height()) +
                              kTopMargin;
    qDrawBorderPixmap(&painter, option.rect.adjusted(0, top, 0, 0), QMargins(kCorner, kCorner, kCorner, kCorner),
                      picture);
}

}  // namespace porlak
