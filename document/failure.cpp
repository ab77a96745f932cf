/*
 * Pairs a path with strerror's text for the given error number.
 */
#include "failure.h"

#include <cstring>

namespace porlak {

Failure system_failure(const std::filesystem::path& path, int error_number)
{
    return Failure{path, std::strerror(error_number)};
}

}  // namespace porlak
