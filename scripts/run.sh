#!/usr/bin/env bash
# Installs what is missing, builds porlak and starts it on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target porlak -j"$(nproc)"
exec build/ui/porlak
