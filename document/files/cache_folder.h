#pragma once

#include <filesystem>

namespace porlak {

// The user's cache folder for porlak ($XDG_CACHE_HOME/porlak, else ~/.cache/porlak), made
// 0700 where it is missing; empty when there is none and none can be made.
std::filesystem::path cache_folder();

}  // namespace porlak
