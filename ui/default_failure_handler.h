#pragma once

#include "failure.h"

#include <QString>

#include <exception>

class QWidget;

namespace porlak {

// The application's title: the program file's name cut at the first "." with every
// letter after the first in lower case ("porlak").
QString application_title_for(const QString& program_file);
QString application_title();

// Where failures that no handler deals with end up: a stop box with the failure's
// message, captioned with the application's title, and only an OK button. The
// program runs on afterwards. A window that reports its own failure passes itself,
// so the box sits over it.
void show_default_failure(const QString& message, QWidget* over = nullptr);

// A thrown failure as show_default_failure shows it: its what(), or a plain sentence for
// a throw of anything else.
void show_thrown_failure(std::exception_ptr failure);

// Runs one step of the window's; a failure it throws is shown and the program runs on.
// Returns whether the step finished. Every thrown failure of the window ends here:
// PorlakApplication::notify runs each event through it, and the slots that Qt's signal
// code calls, which no exception may cross, run through it themselves.
template <class Step>
bool show_failures_of(Step&& step)
{
    try {
        step();
        return true;
    } catch (...) {
        show_thrown_failure(std::current_exception());
        return false;
    }
}

// A file failure as the user reads it: the file's name and the system's reason.
QString failure_message(const Failure& failure);

}  // namespace porlak
