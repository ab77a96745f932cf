#pragma once

class QCoreApplication;

namespace porlak {

// Qt's own texts (the buttons of message boxes, the names of keys) in the desktop's language,
// from Qt's translations; and, on a Japanese desktop, the memo's menu worded as Japanese
// desktops word it. porlak's own texts that a Japanese desktop reads in Japanese come from
// desktop_text (desktop_text.h).
void install_translations(QCoreApplication& application);

}  // namespace porlak
