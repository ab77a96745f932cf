#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
jobs=$(nproc)

# The layout first: it takes a second.
bash scripts/check-format.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The Debian package: built, its contents and metadata checked, installed and removed.
bash tests/package/check_package.sh

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, with the
# window session under LeakSanitizer (about 4 minutes on two cores).
cmake -S . -B build-asan -DPORLAK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The codec under the fuzzer, briefly, with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DPORLAK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target codec_fuzz -j"$jobs"
mkdir -p build-fuzz/corpus
build-fuzz/fuzz/codec_fuzz -max_total_time="${PORLAK_FUZZ_SECONDS:-60}" -max_len=4096 \
  -print_final_stats=1 build-fuzz/corpus fuzz/corpus/codec
