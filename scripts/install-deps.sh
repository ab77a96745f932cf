#!/usr/bin/env bash
# Installs what building, running and testing porlak needs on Debian 12.
# Asks apt only when something is missing, so a ready machine starts at once.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins libgl-dev
  libgtest-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  qt6-translations-l10n
)
if [ "${1:-}" = "--test" ]; then
  # clang only recommends its fuzzer and sanitizer runtimes, and recommends aren't installed.
  packages+=(clang libclang-rt-14-dev xvfb openbox xdotool x11-utils imagemagick xclip wmctrl python3 desktop-file-utils)
  # A real input method for the Japanese-input window test, on a private session bus.
  packages+=(ibus ibus-anthy dbus-daemon dbus-bin libglib2.0-bin)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
