/*
 * Carries process signals into Qt's event loop: the handler writes to a pipe, the notifier wakes
 * on its read end, and the slot drains it before emitting ending(), so signals close together may
 * be told once.
 */
#include "ending_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace porlak {

namespace {

int pipe_ends[2] = {-1, -1};

void note_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(pipe_ends[1], &byte, 1);
}

}  // namespace

EndingSignals::EndingSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking ends keep the handler from stalling on a full pipe and let the draining loop
    // finish.
    if (pipe_ends[0] < 0 && ::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
    notifier_ = new QSocketNotifier(pipe_ends[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(pipe_ends[0], bytes, sizeof bytes) > 0) {}
        emit ending();
    });
}

}  // namespace porlak
