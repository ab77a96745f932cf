#pragma once

#include "failure.h"

#include <QString>

namespace porlak {

// The application's title: the program file's name cut at the first "." with every
// letter after the first in lower case ("porlak").
QString application_title_for(const QString& program_file);
QString application_title();

// Where failures that no handler deals with end up: a stop box with the failure's
// message, captioned with the application's title, and only an OK button. The
// program runs on afterwards.
void show_default_failure(const QString& message);

// A file failure as the user reads it: the file's name and the system's reason.
QString failure_message(const Failure& failure);

}  // namespace porlak
