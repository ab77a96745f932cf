#!/usr/bin/env bash
# Builds the Debian package build-deb/porlak_<version>_<arch>.deb with Debian's
# hardening flags, and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The same sources give the same package: the times in the program's resources and in
# the archive are the newest changelog entry's unless the caller sets another.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog -STimestamp)}
export SOURCE_DATE_EPOCH
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DPORLAK_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-deb -j"$(nproc)"
rm -f build-deb/porlak_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
ls build-deb/porlak_*.deb
