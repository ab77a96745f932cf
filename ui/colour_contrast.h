#pragma once

#include <QColor>

namespace porlak {

// How far apart two colours read, as the Web's accessibility guidelines measure it: from 1
// (the same lightness) to 21 (black on white). Text reads well from 4.5, a control's
// outline shows from 3.
double contrast_ratio(const QColor& one, const QColor& other);

}  // namespace porlak
