#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs:
# the program, its help file where the program finds it, a valid desktop
# entry, the AppStream metadata and the icon.
# Run from the prefix, the program writes nothing into its bin/; asked to
# strip, the installation strips the program.
# Usage: install_test.sh <build dir> <test_platform_widgets binary> <test_app binary>
set -uo pipefail

build=$1
tests=$2
apptests=${3:-}
fail=0

# In the build tree the help file lies beside the program.
if [ -f "$build/src/app/zelvar" ] && ! cmp -s "$build/src/app/ZelvarU.HLP" "$(dirname "$0")/../../resources/help/ZelvarU.HLP"; then
  echo "FAIL: the build did not copy the help file beside the program"; fail=1
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT

if ! "${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  echo "FAIL: cmake --install"; cat "$prefix.log"; rm -f "$prefix.log"; exit 1
fi
rm -f "$prefix.log"

app=org.example.Zelvar
expect_file() {
  if [ -f "$prefix/$1" ]; then echo "ok: $1"; else echo "FAIL: $1 not installed"; fail=1; fi
}
expect_file bin/zelvar
expect_file share/zelvar/ZelvarU.HLP
expect_file share/applications/$app.desktop
expect_file share/metainfo/$app.metainfo.xml
expect_file share/man/man1/zelvar.1.gz
# The Debian package's own documents go into the package only.
[ ! -e "$prefix/share/doc/zelvar" ] || { echo "FAIL: share/doc/zelvar installed outside the package"; fail=1; }
for size in 16 32 48 128; do
  expect_file share/icons/hicolor/${size}x${size}/apps/$app.png
done
[ -x "$prefix/bin/zelvar" ] || { echo "FAIL: bin/zelvar is not executable"; fail=1; }

# The desktop entry names the installed program and icon.
desktop="$prefix/share/applications/$app.desktop"
grep -qx 'Exec=zelvar %f' "$desktop" || { echo "FAIL: Exec is not 'zelvar %f'"; fail=1; }
# "Open With" offers the program for TrueType, OpenType and collection files,
# under the names shared-mime-info gives them and their aliases.
metainfo="$prefix/share/metainfo/$app.metainfo.xml"
for type in font/ttf font/otf font/collection application/x-font-ttf application/x-font-otf; do
  grep -q "^MimeType=.*$type;" "$desktop" || { echo "FAIL: the desktop entry lacks $type"; fail=1; }
  grep -q "<mediatype>$type</mediatype>" "$metainfo" || { echo "FAIL: the metadata lacks $type"; fail=1; }
done
grep -qx "Icon=$app" "$desktop" || { echo "FAIL: Icon is not $app"; fail=1; }
# The program's windows carry the class "zelvar" (its file name).
grep -qx "StartupWMClass=zelvar" "$desktop" || { echo "FAIL: StartupWMClass is not zelvar"; fail=1; }
grep -qx 'Comment=Try and preview TrueType fonts' "$desktop" || { echo "FAIL: Comment"; fail=1; }
grep -qx 'Comment\[de\]=TrueType-Schriften ausprobieren und ansehen' "$desktop" || { echo "FAIL: Comment[de]"; fail=1; }
grep -q '<summary xml:lang="de">TrueType-Schriften ausprobieren und ansehen</summary>' "$metainfo" ||
  { echo "FAIL: the metadata's German summary"; fail=1; }

skipped=""
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || { echo "FAIL: desktop-file-validate"; fail=1; }
else
  skipped="$skipped desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" ||
    { echo "FAIL: appstreamcli validate"; fail=1; }
else
  skipped="$skipped appstreamcli"
fi

# Made the default application for a .ttf in a fresh XDG data and config
# directory, the entry is what the desktop opens .ttf files with.
if command -v xdg-mime >/dev/null; then
  xdg="$prefix/xdg"
  mkdir -p "$xdg/data/applications" "$xdg/config"
  cp "$desktop" "$xdg/data/applications/"
  ttf="$xdg/Sample.ttf"
  font=$(find /usr/share/fonts -name DejaVuSans.ttf -print -quit 2>/dev/null)
  if [ -n "$font" ]; then
    cp "$font" "$ttf"
    xdg_env=(env XDG_DATA_HOME="$xdg/data" XDG_CONFIG_HOME="$xdg/config" XDG_DATA_DIRS="$xdg/data:/usr/share")
    type=$("${xdg_env[@]}" xdg-mime query filetype "$ttf")
    grep -q "^MimeType=.*$type;" "$desktop" || { echo "FAIL: a .ttf file ($type) is not declared"; fail=1; }
    "${xdg_env[@]}" xdg-mime default "$app.desktop" "$type"
    default=$("${xdg_env[@]}" xdg-mime query default "$type")
    if [ "$default" = "$app.desktop" ]; then
      echo "ok: xdg-mime names $app.desktop for $type"
    else
      echo "FAIL: xdg-mime query default $type gave '$default'"; fail=1
    fi
  else
    skipped="$skipped DejaVuSans.ttf"
  fi
else
  skipped="$skipped xdg-mime"
fi

# The installed program's help lookup finds the installed help file.
ZELVAR_INSTALLED_EXE="$prefix/bin/zelvar" "$tests" --gtest_filter='InstalledHelp.*' \
  --gtest_brief=1 || { echo "FAIL: help lookup of the installed program"; fail=1; }

# The installed program run from the prefix (by root, when the tests run as
# root) keeps its settings, placement and scratch files out of bin/.
if [ -n "$apptests" ]; then
  ZELVAR_INSTALLED_EXE="$prefix/bin/zelvar" "$apptests" --gtest_filter='InstalledProgram.RunFromAnInstalledPrefix*' \
    --gtest_brief=1 || { echo "FAIL: the installed program wrote beside itself"; fail=1; }
fi

# `cmake --install --strip` installs the program without its symbols.
stripped=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-strip-XXXXXX")
if "${CMAKE:-cmake}" --install "$build" --prefix "$stripped" --strip >/dev/null 2>&1; then
  if ! command -v readelf >/dev/null; then
    skipped="$skipped readelf"
  elif readelf -S "$stripped/bin/zelvar" | grep -qE '\.(symtab|debug_info)'; then
    echo "FAIL: --strip left symbols in bin/zelvar"; fail=1
  else
    echo "ok: --strip installs a stripped program"
  fi
else
  echo "FAIL: cmake --install --strip"; fail=1
fi
rm -rf "$stripped"

[ "$fail" -eq 0 ] || exit 1
if [ -n "$skipped" ]; then
  echo "SKIPPED: not installed:$skipped (see scripts/setup-deps)"
  exit 77
fi
echo "installation ok"
