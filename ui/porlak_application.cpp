#include "porlak_application.h"

#include "default_failure_handler.h"
#include "translations.h"
#include "visible_focus_style.h"

#include <QStyle>

#include <exception>

namespace porlak {

PorlakApplication::PorlakApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setStyle(new VisibleFocusStyle(style()->name()));
    install_translations(*this);
}

bool PorlakApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        show_default_failure(QString::fromLocal8Bit(failure.what()));
    } catch (...) {
        show_default_failure(QStringLiteral("An unknown failure occurred."));
    }
    return false;
}

}  // namespace porlak
