#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPaintDevice;

namespace porlak::memo {

// A run of a row shaped as one unwrapped line from x 0, with the memo's tab stops. `keep`
// asks Qt to keep the shaped glyphs, for a layout that is drawn again.
std::shared_ptr<QTextLayout> shapeRun(const QString& text, const QFont& font, QPaintDevice* device, qreal tab_stop,
                                      bool keep);

}  // namespace porlak::memo
