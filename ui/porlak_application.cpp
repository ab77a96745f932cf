#include "porlak_application.h"

#include "default_failure_handler.h"

#include <exception>

namespace porlak {

PorlakApplication::PorlakApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
