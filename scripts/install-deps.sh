#!/usr/bin/env bash
# Installs what building, running and testing porlak needs on Debian 12.
# Asks apt only when something is missing, so a ready machine starts at once.
set -euo pipefail

# With --package, also what building the Debian package needs; with --test, also
# what the tests need, the package's checks included.
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins libgl-dev libfontconfig-dev
  libgtest-dev librsvg2-bin
  fonts-ipafont-gothic fonts-ipafont-mincho
  qt6-translations-l10n
  # lrelease builds porlak's own translations into the program; lupdate brings them up to date.
  qt6-l10n-tools
)
case "${1:-}" in
  --package | --test)
    # CPack reads the program's libraries with file and dpkg-shlibdeps.
    packages+=(dpkg-dev file) ;;
esac
if [ "${1:-}" = "--test" ]; then
  # clang only recommends its fuzzer and sanitizer runtimes, and recommends aren't installed.
  packages+=(clang libclang-rt-14-dev xvfb openbox xdotool x11-utils imagemagick xclip wmctrl python3 desktop-file-utils)
  # The screen-reader test: a private session bus with AT-SPI, read with python3-dbus,
  # its events watched with dbus-monitor.
  packages+=(dbus-daemon dbus-bin at-spi2-core python3-dbus)
  # Dark and high-contrast desktops: Qt's GTK platform theme (GTK carries Adwaita's dark
  # variant) and qt6ct.
  packages+=(qt6-gtk-platformtheme qt6ct)
  # The save tests: access lists and attributes (acl, attr), a small ext2 disk on a loop device.
  packages+=(acl attr e2fsprogs mount)
  # The package's check: AppStream's validator and Debian's package checker.
  packages+=(appstream lintian)
  # A real input method for the Japanese-input window test, on a private session bus.
  packages+=(ibus ibus-anthy dbus-daemon dbus-bin libglib2.0-bin)
  # The logout's window test calls Qt's own commit of the session's data, in Qt's private headers.
  packages+=(qt6-base-private-dev)
  # The Japanese run of the window tests makes its own ja_JP.UTF-8 locale from these sources.
  packages+=(locales)
  # The sources' layout.
  packages+=(clang-format)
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
