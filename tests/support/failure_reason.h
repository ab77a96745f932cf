#pragma once

#include "failure.h"

#include <string>

namespace porlak::testing {

// The reason of a failure, empty for success: what most checks compare.
inline std::string reason(const Status& status)
{
    return status.ok() ? "" : status.failure().reason;
}

}  // namespace porlak::testing
