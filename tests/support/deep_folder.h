#pragma once

#include <filesystem>

namespace porlak::testing {

// Makes folders inside base, each inside the last, until the deepest one's path is
// exactly length bytes long, and returns that path. Works from folder descriptors,
// so the chain may go past the system's path limit.
std::filesystem::path make_deep_folder(const std::filesystem::path& base, std::size_t length);

// Removes base and everything below it, however deep.
void remove_deep(const std::filesystem::path& base);

}  // namespace porlak::testing
