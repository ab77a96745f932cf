#!/usr/bin/env bash
# Fails, naming the files and lines, when a C++ source is not laid out as .clang-format
# says; `clang-format -i FILE` puts a file right.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(find bench document fuzz tests tools ui -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${sources[@]}"
echo "check-format: ${#sources[@]} sources laid out as .clang-format says"
