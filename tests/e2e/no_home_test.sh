#!/usr/bin/env bash
# The real program run by a user with no home folder (no passwd entry, no
# HOME, no XDG folders): it runs, keeps its settings for the session only,
# and never makes a folder at the root (/zelvar, /fonts).
# Usage: no_home_test.sh <zelvar>
# Exit codes: 0 passed, 1 failed, 77 skipped.
set -uo pipefail
zelvar=$1
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root to run as a user without a passwd entry"
command -v setpriv >/dev/null || skip "setpriv (util-linux) is not installed"
uid=54321
getent passwd "$uid" >/dev/null && skip "uid $uid has a passwd entry here"
for d in /zelvar /fonts; do [ -e "$d" ] && skip "$d exists already"; done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-nohome-XXXXXX")
app=""
trap '[ -n "$app" ] && kill -KILL "$app" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tmp"
cp "$zelvar" "$work/bin/zelvar"   # not a portable copy: no marker beside it
chmod -R a+rx "$work"
chmod 1777 "$work/tmp"
env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen TMPDIR="$work/tmp" \
  setpriv --reuid="$uid" --regid="$uid" --clear-groups "$work/bin/zelvar" >"$work/out.log" 2>&1 &
app=$!
for _ in $(seq 1 100); do compgen -G "$work/tmp/zelvar-??????" >/dev/null && break; sleep 0.1; done
sleep 1
fail=0
kill -0 "$app" 2>/dev/null || { echo "FAIL: the program ended: $(cat "$work/out.log")"; fail=1; }
kill -TERM "$app" 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$app" 2>/dev/null; app=""
for d in /zelvar /fonts /.config /.local; do
  if [ -e "$d" ]; then echo "FAIL: $d was made"; fail=1; rm -rf "$d"; fi
done
compgen -G "$work/tmp/zelvar-??????" >/dev/null && { echo "FAIL: the scratch folder was left"; fail=1; }
[ "$fail" -eq 0 ] && echo "ok: no home, nothing at the root"
exit "$fail"
