#pragma once

#include <QApplication>

namespace porlak {

// The application object. A failure that escapes an event's handling reaches the
// default failure handler here, and the program runs on.
class PorlakApplication : public QApplication {
public:
    PorlakApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace porlak
