#!/usr/bin/env bash
# The real program ended from outside: kill -TERM, SIGHUP (logout) and the
# display going away end it as closing the window does (settings written,
# its scratch folder removed); a second signal during that end ends it at
# once. Scratch folders of killed instances are removed at the next start,
# never one of a running instance.
# Usage: end_signals_test.sh <zelvar>
# Exit codes: 0 passed, 1 failed, 77 skipped.
set -uo pipefail
zelvar=$1
skip() { echo "SKIP: $*"; exit 77; }
command -v flock >/dev/null || skip "flock is not installed"

source_font=$(find /usr/share/fonts -name DejaVuSans.ttf -print -quit 2>/dev/null)
[ -n "$source_font" ] || skip "DejaVuSans.ttf is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-signals-XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/tmp" "$work/fonts" "$work/data" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$zelvar" "$work/bin/zelvar"
touch "$work/bin/zelvar.portable"
cp "$source_font" "$work/fonts/a.ttf"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

export TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"

# Starts the program on the font, waits until it has its scratch folder
# (the font's Temp.FOT in it).
start() {
  printf '[options]\ndir=/\n' >"$work/bin/Zelvar.ini"
  rm -f "$work/bin/zelvar.INI"
  "$work/bin/zelvar" "$work/fonts/a.ttf" >"$work/out.log" 2>&1 &
  app=$!
  pids+=("$app")
  for _ in $(seq 1 200); do
    compgen -G "$work/tmp/zelvar-??????/Temp.FOT" >/dev/null && return 0
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  bad "the program did not come up: $(cat "$work/out.log")"
  return 1
}
# Waits for the program to end; its status goes to $status ("running" when it did not end).
ended() {
  status=running
  for _ in $(seq 1 300); do
    if ! kill -0 "$app" 2>/dev/null || [ "$(ps -o stat= -p "$app" 2>/dev/null | cut -c1)" = Z ]; then
      wait "$app"; status=$?; return 0
    fi
    sleep 0.1
  done
}
check_clean_end() {
  local what=$1 status=$2 expected=$3
  [ "$status" = "$expected" ] || bad "$what: status $status, expected $expected"
  # A close writes the window's placement beside the settings.
  grep -q "^\[TFormZelvar\]" "$work/bin/zelvar.INI" 2>/dev/null || bad "$what: the window's placement was not written"
  compgen -G "$work/tmp/zelvar-??????" >/dev/null && bad "$what: the scratch folder was left: $(ls -a "$work/tmp")"
}

export QT_QPA_PLATFORM=offscreen
# (SIGINT too is caught, but a shell without job control starts background
# programs with it ignored, and an ignored signal stays ignored.)
for sig in TERM HUP; do
  start || continue
  kill -"$sig" "$app"
  ended
  case $sig in TERM) code=143 ;; HUP) code=129 ;; INT) code=130 ;; esac
  check_clean_end "SIG$sig" "$status" "$code"
done

# Two signals in a row: the program ends, whichever end the second finds.
if start; then
  kill -TERM "$app"; kill -TERM "$app"
  ended
  [ "$status" != running ] || bad "two signals: the program is still running"
fi

# Left by killed instances: removed at the next start; a running instance's kept.
mkdir -p "$work/tmp/zelvar-Stale1" "$work/tmp/zelvar-Held01" "$work/tmp/zelvar-NoLock"
touch "$work/tmp/zelvar-Stale1/.instance-lock" "$work/tmp/zelvar-Stale1/left" "$work/tmp/zelvar-Held01/.instance-lock"
flock "$work/tmp/zelvar-Held01/.instance-lock" sleep 30 </dev/null >/dev/null 2>&1 &
holder=$!
pids+=("$holder")
sleep 0.3
if start; then
  [ -e "$work/tmp/zelvar-Stale1" ] && bad "a killed instance's scratch folder was kept"
  [ -e "$work/tmp/zelvar-Held01" ] || bad "a running instance's scratch folder was removed"
  [ -e "$work/tmp/zelvar-NoLock" ] || bad "a folder without a lock was removed"
  kill -TERM "$app"; ended
fi
pkill -P "$holder" 2>/dev/null; kill "$holder" 2>/dev/null
rm -rf "$work/tmp/zelvar-Held01" "$work/tmp/zelvar-NoLock"

# The display goes away.
if command -v Xvfb >/dev/null; then
  unset QT_QPA_PLATFORM
  # A display number nobody uses (other tests start their own Xvfb too).
  n=$(( (RANDOM % 400) + 300 ))
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  display=":$n"
  Xvfb "$display" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  export DISPLAY=$display
  if [ ! -e "/tmp/.X11-unix/X$n" ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "note: Xvfb did not start on $display; the display case was not run"
  elif start; then
    kill -TERM "$xvfb"; wait "$xvfb" 2>/dev/null
    ended
    [ "$status" != running ] || bad "display gone: the program is still running"
    grep -q "^\[TFormZelvar\]" "$work/bin/zelvar.INI" 2>/dev/null || bad "display gone: the placement was not written"
    compgen -G "$work/tmp/zelvar-??????" >/dev/null && bad "display gone: the scratch folder was left"
  fi
else
  echo "note: Xvfb is not installed; the display case was not run"
fi

[ "$fail" -eq 0 ] && echo "ok: ended from outside as a close"
exit "$fail"
