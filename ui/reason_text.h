#pragma once

#include "failure.h"

#include <QString>

namespace porlak {

// A failure's reason in the desktop's language. The core words its own reasons in English
// (the system's reasons come from strerror, in the language of the C library's locale); the
// ones this table knows are worded again through the translations, their file names, lines
// and characters kept, and any other reason shows as the core gave it.
QString reason_text(const Failure& failure);

}  // namespace porlak
