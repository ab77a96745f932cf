#pragma once

#include <QObject>

class QSocketNotifier;

namespace porlak {

// SIGTERM (a shutdown), SIGHUP (a terminal or session gone) and SIGINT, turned into a
// signal on the event loop: a handler may do no more than write a byte to a pipe.
class EndingSignals : public QObject {
    Q_OBJECT

public:
    explicit EndingSignals(QObject* parent = nullptr);

signals:
    void ending();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace porlak
