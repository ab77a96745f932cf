#!/usr/bin/env bash
# Builds the Debian package and checks it: that a second build from a copy of the
# sources elsewhere, with other file times, gives the same bytes; its name, contents,
# licence, fields and metadata, lintian's verdict, and that apt installs and removes it
# cleanly. The install leaves
# nothing behind: the package is purged afterwards, also when a check fails, and a
# porlak already installed on the machine is left alone.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() { echo "package check: $*" >&2; exit 1; }

deb=$(bash scripts/package.sh | tail -n 1)
version=$(sed -n 's/^project(porlak VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "porlak_${version}_${arch}.deb" ] || fail "built $deb, expected porlak_${version}_${arch}.deb"

unpacked=$(mktemp -d)
copy=$(mktemp -d)
trap 'rm -rf "$unpacked" "$copy"' EXIT

# Built again from a copy of the sources at another path whose files are as new as a
# fresh checkout's, the package is the same, byte for byte.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xmf - -C "$copy"
  again=$(cd "$copy" && bash scripts/package.sh | tail -n 1)
  if ! cmp -s "$deb" "$copy/$again"; then
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$copy/$again") >&2 || true
    fail "a second build from $copy gives another package than $deb"
  fi
  rm -rf "$copy/build-deb"
else
  echo "package check: SKIPPED building twice: the sources are no git checkout, whose files a copy would take"
fi

dpkg-deb -x "$deb" "$unpacked"

# What the package holds.
expected=(
  usr/bin/porlak
  usr/share/applications/porlak.desktop
  usr/share/icons/hicolor/scalable/apps/porlak.svg
  usr/share/metainfo/io.github.porlak.porlak.metainfo.xml
  usr/share/man/man1/porlak.1.gz
  usr/share/doc/porlak/copyright
  usr/share/doc/porlak/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  png=usr/share/icons/hicolor/${size}x${size}/apps/porlak.png
  expected+=("$png")
  [ -f "$unpacked/$png" ] && file -b "$unpacked/$png" | grep -q "PNG image data, $size x $size," ||
    fail "$png is missing or not a $size by $size PNG: $(file -b "$unpacked/$png" 2>&1)"
done
for path in "${expected[@]}"; do
  [ -f "$unpacked/$path" ] || fail "the package lacks $path"
done
[ -x "$unpacked/usr/bin/porlak" ] || fail "usr/bin/porlak is not executable"
unexpected=$(cd "$unpacked" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "the package holds files it should not: $unexpected"
cmp -s "$unpacked/usr/share/applications/porlak.desktop" data/porlak.desktop || fail "the desktop entry differs from data/"
missing=$(ldd "$unpacked/usr/bin/porlak" | grep "not found" || true)
[ -z "$missing" ] || fail "the program needs libraries that are not there: $missing"

# Fields: libraries as the program uses them, Qt's run-time plugins, the fonts.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libqt6svg6; do
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] || fail "Depends lacks $needed: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "fonts-ipafont-gothic | fonts-japanese-gothic, fonts-ipafont-mincho | fonts-japanese-mincho" ] ||
  fail "Recommends is '$recommends'"

# The licence, MIT (Debian calls it Expat), the same in the copyright file, LICENSE,
# the metainfo and the README.
copyright=$unpacked/usr/share/doc/porlak/copyright
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" ||
  fail "the copyright file is not in Debian's machine-readable format"
[ "$(sed -n '/^Files: \*$/,/^$/s/^License: //p' "$copyright")" = Expat ] || fail "the copyright file's Files: * is not under Expat"
# The stand-alone licence paragraph's text, its "." lines empty again, is LICENSE's from "Permission" on.
diff <(awk 'text { print } /^License: Expat$/ && ++seen == 2 { text = 1 }' "$copyright" | sed 's/^ //; s/^\.$//') \
  <(sed -n '/^Permission/,$p' LICENSE) >&2 || fail "the copyright file's Expat text differs from LICENSE"
grep -q "^MIT License$" LICENSE || fail "LICENSE is no MIT licence"
grep -q "<project_license>MIT</project_license>" "$unpacked/usr/share/metainfo/io.github.porlak.porlak.metainfo.xml" ||
  fail "the metainfo's project_license is not MIT"
grep -q "MIT licence" README.md || fail "the README does not name the MIT licence"

# Metadata as desktops and software centres read it.
metainfo=$unpacked/usr/share/metainfo/io.github.porlak.porlak.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects the metainfo"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q "<launchable type=\"desktop-id\">porlak.desktop</launchable>" "$metainfo" || fail "the metainfo launches no porlak.desktop"
desktop-file-validate "$unpacked/usr/share/applications/porlak.desktop" || fail "desktop-file-validate rejects the entry"
# A Japanese desktop finds and reads both in Japanese.
for key in 'Name[ja]' 'GenericName[ja]' 'Comment[ja]' 'Keywords[ja]'; do
  # The bracket taken literally, not as a set of letters.
  grep -q "^${key/\[/\\[}=." "$unpacked/usr/share/applications/porlak.desktop" || fail "the desktop entry has no $key"
done
grep -q '<summary xml:lang="ja">' "$metainfo" || fail "the metainfo has no Japanese summary"
grep -q '<p xml:lang="ja">' "$metainfo" || fail "the metainfo has no Japanese description"

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" ||
    fail "lintian finds errors or warnings"
else
  echo "package check: lintian is not installed; its check is left out"
fi

# Installing and removing with apt, one machine-wide install at a time.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ -n "$sudo" ] && ! sudo -n true 2>/dev/null; then
  echo "package check: SKIPPED installing with apt: needs root or sudo without a password"
  exit 0
fi
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"; }
installed() { dpkg-query -W -f='${Status}' porlak 2>/dev/null | grep -q '^install ok installed$'; }
exec 9>/tmp/porlak-package-check.lock
flock 9
if installed; then
  echo "package check: SKIPPED installing with apt: porlak is already installed on this machine and stays as it is"
  exit 0
fi
trap 'installed && apt_get purge porlak >/dev/null; rm -rf "$unpacked" "$copy"' EXIT
known() { dpkg-query -W -f='${db:Status-Status}' porlak 2>/dev/null | grep -qv '^not-installed$'; }
# Installed, then taken away once by remove and once by purge.
for removal in remove purge; do
  apt_get install "$(realpath "$deb")" >/dev/null || fail "apt-get install failed"
  installed || fail "apt-get install did not install porlak"
  for path in "${expected[@]}"; do
    [ -f "/$path" ] || fail "installed, but /$path is missing"
  done
  # The installed program starts and runs until stopped.
  status=0
  # With a cache folder of its own, so no text kept from another run is offered back.
  (cd "$unpacked" && XDG_CACHE_HOME="$unpacked/cache" QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/porlak \
    >/dev/null 2>&1) || status=$?
  [ "$status" -eq 124 ] || fail "the installed program ended with $status instead of running"
  apt_get "$removal" porlak >/dev/null || fail "apt-get $removal failed"
  # porlak has no configuration files, so a removal leaves nothing for a purge.
  ! known || fail "dpkg still knows porlak after apt-get $removal"
  for path in "${expected[@]}"; do
    [ ! -e "/$path" ] || fail "/$path is left after apt-get $removal"
  done
done
echo "package check: $deb passed"
