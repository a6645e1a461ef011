#!/usr/bin/env bash
# scripts/run builds the program alone: its build tree has the program and no
# test program. Only configures (the build itself is the normal one's).
# Usage: run_script_test.sh <source dir>
set -uo pipefail
root=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-run-XXXXXX")
trap 'rm -rf "$dir"' EXIT
ZELVAR_RUN_CONFIGURE_ONLY=1 ZELVAR_RUN_BUILD_DIR="$dir" "$root/scripts/run" || { echo "FAIL: configuring"; exit 1; }
targets=$(cmake --build "$dir" --target help 2>/dev/null)
fail=0
grep -qw zelvar <<<"$targets" || { echo "FAIL: no zelvar target"; fail=1; }
if grep -qE '(^|[^a-z_])(test_[a-z_]+|e2e_make_font|zelvar_testsupport)' <<<"$targets"; then
  echo "FAIL: test programs in the build tree of scripts/run:"
  grep -oE '(test_[a-z_]+|e2e_make_font|zelvar_testsupport)' <<<"$targets" | sort -u
  fail=1
fi
[ -e "$dir/CTestTestfile.cmake" ] && { echo "FAIL: the build tree has tests"; fail=1; }
[ "$fail" -eq 0 ] && echo "ok: scripts/run builds the program alone"
exit "$fail"
