#pragma once

class QCoreApplication;

namespace porlak {

// Qt's own texts (the buttons of message boxes, the names of keys) in the desktop's language,
// from Qt's translations, and porlak's own from its translations (ui/translations/*.ts),
// which also word the memo's menu as that desktop words it. A language porlak has no
// translation for reads porlak's texts in English.
void install_translations(QCoreApplication& application);

}  // namespace porlak
