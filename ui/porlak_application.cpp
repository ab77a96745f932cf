/*
 * Sets style, icon and translations once at construction, then runs each event's delivery inside
 * the failure handler.
 */
#include "porlak_application.h"

#include "built_in_icons.h"
#include "default_failure_handler.h"
#include "translations.h"
#include "visible_focus_style.h"

#include <QStyle>

namespace porlak {

PorlakApplication::PorlakApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The application owns the new style and deletes it.
    setStyle(new VisibleFocusStyle(style()->name()));
    // Every window, the message boxes too, shows it.
    setWindowIcon(built_in_icon("porlak"));
    install_translations(*this);
}

bool PorlakApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the delivery throws, so the event counts as unhandled.
    bool handled = false;
    show_failures_of([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace porlak
