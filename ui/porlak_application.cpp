#include "porlak_application.h"

#include "default_failure_handler.h"
#include "translations.h"
#include "visible_focus_style.h"

#include <QIcon>
#include <QStyle>

namespace porlak {

namespace {

// The small sizes have a drawing of their own, in which the seal would read as an error
// mark; QIcon takes one drawing for every size of an SVG, so the sizes go in as pixmaps,
// up to the 128 pixels Qt gives the window manager for an SVG icon: under X11 a 256-pixel
// one came out with a quarter of the drawing's pixels.
QIcon application_icon()
{
    const QIcon small(QStringLiteral(":/porlak-small.svg"));
    const QIcon large(QStringLiteral(":/porlak.svg"));
    QIcon icon;
    for (const int size : {16, 22})
        icon.addPixmap(small.pixmap(QSize(size, size), 1.0));
    for (const int size : {24, 32, 48, 64, 128})
        icon.addPixmap(large.pixmap(QSize(size, size), 1.0));
    return icon;
}

}  // namespace

PorlakApplication::PorlakApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setStyle(new VisibleFocusStyle(style()->name()));
    // Every window, the message boxes too, shows it.
    setWindowIcon(application_icon());
    install_translations(*this);
}

bool PorlakApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    show_failures_of([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace porlak
