#!/usr/bin/env bash
# The Debian package: packs the build with cpack (as scripts/package does
# with its release build), installs it into the machine with apt-get, checks
# the installed program, manual page, desktop entry and AppStream file, and
# removes it again, checking that every file it brought is gone.
# Needs root and a working apt/dpkg; skips (77) with the reason otherwise.
# Never leaves the package installed, also when a check fails.
# Usage: package_test.sh <build dir> <cpack> <sanitized ON|OFF>
set -uo pipefail

build=$1
cpack=$2
sanitized=${3:-OFF}
pkg=zelvar
app=org.example.Zelvar

skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package into the machine needs root"
for tool in apt-get dpkg dpkg-deb dpkg-query dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || skip "$tool is missing (see scripts/setup-deps)"
done
case "$sanitized" in ON|on|1|TRUE|true) skip "a sanitizer build is not packaged" ;; esac
dpkg --audit >/dev/null 2>&1 || skip "dpkg cannot run here (dpkg --audit failed)"
if dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
  skip "$pkg is installed on this machine already; the test would replace and remove it"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-package-XXXXXX")
chmod 755 "$work" # apt's sandbox user reads the package from here
installed=0
apt=(apt-get -o DPkg::Lock::Timeout=300 -y -q)
cleanup() {
  if [ "$installed" -eq 1 ] || dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'installed'; then
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove --purge "$pkg" >/dev/null 2>&1 ||
      dpkg --purge "$pkg" >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail=0
bad() { echo "FAIL: $*"; fail=1; }

if ! (cd "$build" && "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1
fi
deb=$(ls "$work"/${pkg}_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: cpack made no ${pkg}_*.deb"; exit 1; }
echo "ok: $(basename "$deb")"

# The control data: name, section, and dependencies dpkg-shlibdeps computed
# from the program's libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libfreetype6 libfontconfig1; do
  grep -q "\b$lib\b" <<<"$depends" || bad "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = fonts ] || bad "Section is not fonts"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/zelvar /usr/share/man/man1/zelvar.1.gz /usr/share/doc/zelvar/copyright \
         /usr/share/doc/zelvar/changelog.Debian.gz /usr/share/zelvar/ZelvarU.HLP \
         /usr/share/applications/$app.desktop /usr/share/metainfo/$app.metainfo.xml \
         /usr/share/icons/hicolor/48x48/apps/$app.png; do
  grep -qx "$f" <<<"$contents" || bad "the package lacks $f"
done

if command -v lintian >/dev/null; then
  if lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
    echo "ok: lintian reports no error"
  else
    cat "$work/lintian.log"; bad "lintian reports errors"
  fi
fi

# Which of the package's paths exist before it is installed: after its
# removal exactly these may exist.
mapfile -t paths < <(grep -v '^$' <<<"$contents" | sed 's|/$||')
declare -A before=()
for p in "${paths[@]}"; do [ -e "$p" ] && before[$p]=1; done

if ! DEBIAN_FRONTEND=noninteractive "${apt[@]}" install --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
  cat "$work/apt.log"; echo "FAIL: apt-get install $deb"; exit 1
fi
installed=1
mapfile -t listed < <(dpkg -L "$pkg")
echo "ok: installed, dpkg -L lists ${#listed[@]} paths"

version=$(/usr/bin/zelvar --version 2>&1)
[[ "$version" == "Zelvar "* ]] && echo "ok: $version" || bad "zelvar --version gave '$version'"
[ "$(command -v zelvar)" = /usr/bin/zelvar ] || bad "zelvar is not /usr/bin/zelvar on the PATH"

# The manual page. A container image may keep dpkg from unpacking manual
# pages (path-exclude in /etc/dpkg/dpkg.cfg.d/): then the page is in the
# package but not on the disk, and man cannot find it.
man_page=/usr/share/man/man1/zelvar.1.gz
if man_path=$(man -w zelvar 2>/dev/null); then
  [ "$man_path" = "$man_page" ] && echo "ok: man -w zelvar gives $man_path" || bad "man -w zelvar gave $man_path"
  zcat "$man_page" | grep -q '^\.SH ENVIRONMENT' || bad "the manual page has no ENVIRONMENT section"
else
  exclude=$(grep -hs '^path-exclude' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* | sed 's/^path-exclude[= ]*//' |
    while read -r pattern; do
      # shellcheck disable=SC2053
      [[ "$man_page" == $pattern ]] && echo "$pattern"
    done | head -n 1)
  if [ -n "$exclude" ] && [ ! -e "$man_page" ]; then
    echo "NOTE: man -w zelvar not checked: dpkg's configuration excludes '$exclude', so the manual page in the package was not unpacked"
  else
    bad "man -w zelvar finds no page"
  fi
fi

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "/usr/share/applications/$app.desktop" && echo "ok: desktop-file-validate" ||
    bad "desktop-file-validate"
else
  bad "desktop-file-validate is missing (see scripts/setup-deps)"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "/usr/share/metainfo/$app.metainfo.xml" >"$work/appstream.log" 2>&1 &&
    echo "ok: appstreamcli validate" || { cat "$work/appstream.log"; bad "appstreamcli validate"; }
else
  bad "appstreamcli is missing (see scripts/setup-deps)"
fi

if DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove --purge "$pkg" >"$work/apt.log" 2>&1; then
  installed=0
else
  cat "$work/apt.log"; bad "apt-get remove --purge $pkg"
fi
if dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'installed'; then
  bad "$pkg is still installed after its removal"
fi
left=0
for p in "${listed[@]}"; do
  [ "$p" = /. ] && continue
  if [ -e "$p" ] && [ -z "${before[$p]:-}" ]; then
    bad "$p is left behind"; left=1
  fi
done
[ "$left" -eq 0 ] && echo "ok: removed, none of the ${#listed[@]} listed paths left behind"

[ "$fail" -eq 0 ] || exit 1
echo "package ok"
