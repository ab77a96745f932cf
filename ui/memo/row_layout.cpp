#include "row_layout.h"

#include <QTextOption>

#include <limits>

namespace porlak::memo {

std::shared_ptr<QTextLayout> shapeRun(const QString& text, const QFont& font, QPaintDevice* device, qreal tab_stop,
                                      bool keep)
{
    auto layout = std::make_shared<QTextLayout>(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tab_stop);
    // Set before beginLayout, because the line is shaped with these options.
    layout->setTextOption(option);
    layout->setCacheEnabled(keep);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        // With a 32-bit int this is 536870911, wide enough that the width does not limit the run.
        line.setLineWidth(std::numeric_limits<int>::max() / 4);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

}  // namespace porlak::memo
