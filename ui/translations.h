#pragma once

class QCoreApplication;

namespace porlak {

// Qt's own texts (the buttons of message boxes, the names of keys) in the desktop's language,
// from Qt's translations; and, on a Japanese desktop, the memo's menu worded as Japanese
// desktops word it. porlak's own texts are not translated.
void install_translations(QCoreApplication& application);

}  // namespace porlak
