#!/usr/bin/env bash
# End-to-end run of the real program on its own Xvfb, driven with xdotool as a
# person would: select a font file, type a line into the sample, print the
# sample sheet to the PDF printer from the preview (typing the output file into
# the save dialog), close; check the PDF and Zelvar.ini; start again and check
# that the directory and the sample came back (the second sheet is printed
# from them); start a third time with the font file named on the command line
# and print without selecting anything. Then, under openbox, ten starts closed
# with Ctrl+Q must leave the window where it was. Leaves a screenshot of the
# main window with the font selected.
# Usage: e2e_run.sh <zelvar> <help file> <e2e_make_font> <artefact dir>
# Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
set -uo pipefail

zelvar=$1
helpfile=$2
makefont=$3
artefacts=$4

family="Zelvar E2E Sans"
typed="Typed by xdotool 4711"

skip() { echo "SKIP: $*"; exit 77; }

for tool in Xvfb xdotool xwininfo xprop pdftotext import compare openbox; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup-deps installs it)"
done
source_font=""
for d in /usr/share/fonts/truetype /usr/share/fonts; do
  [ -d "$d" ] && source_font=$(find "$d" -name DejaVuSans.ttf -print -quit 2>/dev/null)
  [ -n "$source_font" ] && break
done
[ -n "$source_font" ] || skip "DejaVuSans.ttf is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-e2e-XXXXXX")
fontdir="$work/sample fonts"
mkdir -p "$work/bin" "$work/data" "$work/config" "$work/cache" "$work/home" "$work/runtime" "$work/tmp" "$fontdir" "$artefacts"
chmod 700 "$work/runtime"
cp "$zelvar" "$work/bin/zelvar"
cp "$helpfile" "$work/bin/ZelvarU.HLP"
# A portable copy: it keeps its settings and scratch files beside itself.
touch "$work/bin/zelvar.portable"
"$makefont" "$source_font" "$family" "$fontdir/e2e.ttf" || { echo "FAIL: cannot make the test font"; exit 1; }
# A fresh settings directory whose only setting is the directory to browse.
printf '[options]\ndir=%s\n' "$fontdir" >"$work/bin/Zelvar.ini"

xvfb_pid=""
app_pid=""
wm_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null
  fi
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Polls a command until it succeeds or the time (seconds) is up.
wait_for() {
  local seconds=$1; shift
  local end=$((SECONDS + seconds))
  until "$@" 2>/dev/null; do
    ((SECONDS >= end)) && return 1
    sleep 0.1
  done
}

# What the screen and the program showed when a step failed.
fail() {
  echo "FAIL: $*"
  if [ -n "${DISPLAY:-}" ]; then
    import -window root "$artefacts/e2e-failure.png" 2>/dev/null && echo "screen: $artefacts/e2e-failure.png"
    xwininfo -root -children 2>/dev/null | grep '"'
  fi
  [ -f "$work/zelvar.log" ] && sed 's/^/zelvar: /' "$work/zelvar.log"
  [ -s "$work/xvfb.log" ] && sed 's/^/Xvfb: /' "$work/xvfb.log"
  exit 1
}

# Our own X server on a free display (Xvfb picks it and reports it when ready).
# -noreset: by default the server resets whenever its last client leaves, and a
# client connecting during that reset is refused; every xdotool call below is
# such a client, so the program's own connection could meet a reset.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! wait_for 15 grep -q '[0-9]' "$work/display"; then
  cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
wait_for 15 xwininfo -root >/dev/null || { cat "$work/xvfb.log"; echo "FAIL: Xvfb on $DISPLAY takes no clients"; exit 1; }

visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
has_window() { [ -n "$(visible_window "$1")" ]; }
no_window() { [ -z "$(visible_window "$1")" ]; }
# Window id of the first visible window whose title matches, within seconds.
wait_window() {
  wait_for "$2" has_window "$1" || return 1
  visible_window "$1"
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# Gives a window the keyboard (there is no window manager to do it).
focus() {
  wait_for 3 focused "$1" && return 0
  xdotool windowfocus "$1" 2>/dev/null
  wait_for 3 focused "$1"
}
# A left click at a point of a window (pixels from its top-left corner).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
app_running() { kill -0 "$app_pid" 2>/dev/null; }
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# Screenshot of a window once its picture has settled (two equal shots).
screenshot() {
  local win=$1 out=$2 end=$((SECONDS + 10))
  import -window "$win" "$work/shot-a.png" || return 1
  while ((SECONDS < end)); do
    sleep 0.2
    import -window "$win" "$work/shot-b.png" || return 1
    if [ "$(compare -metric AE "$work/shot-a.png" "$work/shot-b.png" null: 2>&1)" = "0" ]; then
      cp "$work/shot-b.png" "$out"
      return 0
    fi
    mv "$work/shot-b.png" "$work/shot-a.png"
  done
  cp "$work/shot-a.png" "$out"
}

scratch_file_exists() { compgen -G "$work/tmp/zelvar-*/Temp.FOT" >/dev/null; }
no_scratch_left() { ! compgen -G "$work/tmp/zelvar-*" >/dev/null && test ! -e "$work/bin/Temp.FOT"; }

zelvar_args=()
start_zelvar() {
  (
    cd "${work_cwd:-$work}" &&
      exec env QT_QPA_PLATFORM=xcb HOME="$work/home" TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data" \
        XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
        NO_AT_BRIDGE=1 "$work/bin/zelvar" "${zelvar_args[@]}"
  ) >>"$work/zelvar.log" 2>&1 &
  app_pid=$!
}

# Positions in the main window (pixels), from its window definition.
FIRST_FILE=(180 42)        # first entry of the file list
SAMPLE=(300 300)           # inside the sample text
PRINT_BUTTON=(367 163)
EXIT_BUTTON=(297 163)
# Positions in the preview window.
ALL_PAGES=(379 25)
PREVIEW_EXIT=(437 25)

# One session: select the font file (unless $4 is "given": the command line
# named it), optionally type a line, print the sample sheet to the PDF file $1,
# close the preview and the program.
session() {
  local pdf=$1 type_line=$2 shot=$3 select=${4:-click}
  start_zelvar
  local main
  main=$(wait_window '^Zelvar 1\.1' 30) || {
    app_running && fail "the main window did not appear"
    fail "the program ended before its main window appeared"
  }
  focus "$main" || fail "the main window does not get the keyboard"
  # Docks tie the window to the desktop entry by its class.
  if command -v xprop >/dev/null && ! xprop -id "$main" WM_CLASS | grep -q '"zelvar"$'; then
    fail "the window's class is not that of the desktop entry: $(xprop -id "$main" WM_CLASS)"
  fi

  [ "$select" = click ] && click "$main" "${FIRST_FILE[@]}"
  # The program writes its scratch font resource file when it loads a font,
  # in a directory of its own in the temporary folder.
  wait_for 15 scratch_file_exists ||
    fail "no font was loaded (is the file list showing $fontdir?)"

  if [ "$type_line" = yes ]; then
    click "$main" "${SAMPLE[@]}"
    xdotool key ctrl+End Return
    xdotool type --delay 15 "$typed"
  fi
  if [ -n "$shot" ]; then
    screenshot "$main" "$shot" || fail "no screenshot"
  fi

  click "$main" "${PRINT_BUTTON[@]}"
  local preview
  preview=$(wait_window '^Preview Output on' 20) || fail "the print preview did not open"
  click "$preview" "${ALL_PAGES[@]}"
  local save
  save=$(wait_window '^Save Print Output As' 20) || fail "the PDF printer did not ask for the output file"
  focus "$save" || fail "the save dialog does not get the keyboard"
  # The dialog suggests a name of its own; the typed path replaces it.
  xdotool key ctrl+a
  xdotool type --delay 10 "$pdf"
  xdotool key Return
  wait_for 20 no_window '^Save Print Output As' || fail "the save dialog did not close"
  wait_for 30 pdftotext "$pdf" /dev/null || fail "no readable PDF at $pdf"

  click "$preview" "${PREVIEW_EXIT[@]}"
  wait_for 15 no_window '^Preview Output on' || fail "the preview did not close"
  click "$main" "${EXIT_BUTTON[@]}"
  wait_for 20 app_ended || fail "the program did not end after Exit"
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "the program ended with code $rc"
}

failures=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
pdf_has() { pdftotext -layout "$1" - 2>/dev/null | grep -qF -- "$2"; }
ini_has() { grep -qxF -- "$1" "$work/bin/Zelvar.ini"; }

# ---- first run: fresh settings ------------------------------------------------
session "$work/first.pdf" yes "$artefacts/main-window.png"
echo "screenshot: $artefacts/main-window.png"
check "the sheet names the selected family" pdf_has "$work/first.pdf" "Test print TrueType Font \"$family\""
check "the sheet holds the typed line" pdf_has "$work/first.pdf" "$typed"
check "the sheet holds the default lines" pdf_has "$work/first.pdf" "Enter and format your own text!"
check "Zelvar.ini holds the directory" ini_has "dir=$fontdir"
check "Zelvar.ini holds four sample lines" ini_has "count=4"
check "Zelvar.ini holds the first default line" ini_has "0=The quick brown fox jumps over the lazy dog."
check "Zelvar.ini holds the typed line" ini_has "3=$typed"
check "the scratch font resource file is gone" no_scratch_left
cp "$work/bin/Zelvar.ini" "$work/Zelvar.ini.first"

# ---- second run: the same directory and sample come back ------------------------
# The file list shows the stored directory (else no font loads) and the
# sheet is printed from the sample the program read back.
session "$work/second.pdf" no ""
check "second run: the sheet names the family" pdf_has "$work/second.pdf" "Test print TrueType Font \"$family\""
check "second run: the sheet holds the typed line" pdf_has "$work/second.pdf" "$typed"
check "second run: Zelvar.ini is unchanged" cmp -s "$work/Zelvar.ini.first" "$work/bin/Zelvar.ini"

# ---- third run: the font file named on the command line -------------------------
# A relative path with a space, from a working directory of its own; the
# program shows the font at start (the sheet names the family of the label)
# and does not make the file's directory the remembered one.
other="$work/other dir"
mkdir -p "$other/Schrift ä"
"$makefont" "$source_font" "$family Given" "$other/Schrift ä/Given Font.ttf" ||
  { echo "FAIL: cannot make the second test font"; exit 1; }
zelvar_args=("../other dir/Schrift ä/Given Font.ttf")
mkdir -p "$work/cwd"
work_cwd="$work/cwd"
cp "$work/bin/Zelvar.ini" "$work/Zelvar.ini.second"
session "$work/third.pdf" no "" given
zelvar_args=()
unset work_cwd
check "command line: the sheet names the given file's family" pdf_has "$work/third.pdf" "Test print TrueType Font \"$family Given\""
check "command line: the remembered directory stays" cmp -s "$work/Zelvar.ini.second" "$work/bin/Zelvar.ini"

# ---- the command line without a window ----------------------------------------
check "--version prints the version" sh -c "'$zelvar' --version | grep -qx 'Zelvar 1.1'"
check "--help names the file argument" sh -c "'$zelvar' --help | grep -q 'FILE|FOLDER'"
nodisplay() {
  local out rc
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$zelvar" 2>&1); rc=$?
  [ "$rc" -eq 1 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && printf '%s' "$out" | grep -q 'graphical display'
}
check "without a display: one line and status 1" nodisplay
deaddisplay() {
  local out rc
  out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:9999 "$zelvar" 2>&1); rc=$?
  [ "$rc" -eq 1 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] \
    && printf '%s' "$out" | grep -q '^zelvar: cannot open a window on the display: .*:9999'
}
check "a display no server answers: one line and status 1, no abort" deaddisplay

# ---- under a window manager: the window stays where it was ------------------------
# Ten starts, each closed with Ctrl+Q without moving the window: every run
# saves the very place the first one saved (a window put back by its inside
# instead of its frame creeps by the frame at every start).
env HOME="$work/home" XDG_CONFIG_HOME="$work/config" openbox --sm-disable >>"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 15 wm_up || fail "openbox did not start"
placement() {
  awk -F= '/^\[/{s=$0} s=="[TFormZelvar]" && ($1=="Left" || $1=="Top" || $1=="Width" || $1=="Height"){printf "%s=%s ", $1, $2}' \
    "$work/bin/zelvar.INI"
}
rm -f "$work/bin/zelvar.INI"
places=()
for run in 1 2 3 4 5 6 7 8 9 10; do
  start_zelvar
  main=$(wait_window '^Zelvar 1\.1' 30) || fail "run $run under openbox: no main window"
  xdotool windowactivate --sync "$main" 2>/dev/null || focus "$main" || fail "run $run: no keyboard"
  xdotool key --clearmodifiers ctrl+q
  wait_for 20 app_ended || fail "run $run under openbox: Ctrl+Q did not close the program"
  wait "$app_pid"; app_pid=""
  places+=("$(placement)")
done
echo "placements under openbox: ${places[0]}... ${places[9]}"
same_place=yes
for p in "${places[@]}"; do [ "$p" = "${places[0]}" ] || same_place=no; done
check "ten starts under openbox keep the window where it was" [ "$same_place" = yes ]
check "the placement was saved" [ -n "${places[0]}" ]
if [ "$same_place" != yes ]; then printf '  %s\n' "${places[@]}"; fi

# ---- the picture of the README: the main window with the inspector ---------------
# Under openbox still; Inter's variable font where the machine has it.
shot_font=/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf
[ -f "$shot_font" ] || shot_font="$fontdir/$(ls "$fontdir" | head -n 1)"
zelvar_args=("$shot_font")
start_zelvar
zelvar_args=()
main=$(wait_window '^Zelvar 1\.1' 30) || fail "no main window for the picture"
xdotool windowactivate --sync "$main" 2>/dev/null || focus "$main" || fail "no keyboard for the picture"
xdotool key --clearmodifiers ctrl+i
inspector=$(wait_window '^Inspector' 20) || fail "Ctrl+I did not open the inspector"
check "Ctrl+I opens the inspector on the font shown" sh -c "xdotool getwindowname $inspector | grep -q '^Inspector - '"
# Side by side: the main window at the left, the inspector filling the rest.
xdotool windowmove --sync "$main" 0 0 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$main")"
main_width=$WIDTH main_height=$HEIGHT
xdotool windowmove --sync "$inspector" $((main_width + 12)) 0 2>/dev/null
xdotool windowsize --sync "$inspector" $((1280 - main_width - 16)) 720 2>/dev/null
sleep 1
screenshot root "$work/both.png" || fail "no picture of the main window with the inspector"
height=$((main_height > 760 ? main_height + 40 : 760))
convert "$work/both.png" -crop "1280x${height}+0+0" +repage "$artefacts/main-window-inspector.png" ||
  cp "$work/both.png" "$artefacts/main-window-inspector.png"
echo "screenshot: $artefacts/main-window-inspector.png"
kill -TERM "$app_pid"
wait_for 20 app_ended || fail "the program did not end on SIGTERM"
wait "$app_pid"; app_pid=""

if ((failures)); then
  echo "--- Zelvar.ini"; cat "$work/bin/Zelvar.ini"
  echo "--- first.pdf"; pdftotext -layout "$work/first.pdf" - 2>/dev/null
  exit 1
fi
echo "PASS"
