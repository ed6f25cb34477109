#!/usr/bin/env bash
# The built program on a real X server: it starts on an empty home folder, a new file is
# made with Ctrl+N, a rectangle drawn with R and a drag, the auto-save awaited and the
# program quit with Ctrl+Q. The window's screenshot and the saved document are checked by
# test_e2e's XvfbSmokeCheck inside the same server.
#
#   xvfb-smoke.sh <brivo> <test_e2e> [folder for the screenshot]
#
# Exits 77 (skipped) only when no X server can be started.
set -euo pipefail

brivo=$1
checker=$2
shots=${3:-}

skip() {
  echo "xvfb-smoke: SKIPPED: $*"
  exit 77
}
fail() {
  echo "xvfb-smoke: FAILED: $*" >&2
  [ -f "$work/brivo.log" ] && sed 's/^/brivo: /' "$work/brivo.log" >&2
  # What the window showed, for the one who reads the failure.
  if [ -n "${window:-}" ] && [ -n "$shots" ]; then
    BRIVO_SMOKE_WINDOW="$window" BRIVO_SMOKE_SHOT="$shots/xvfb-smoke-failed.png" BRIVO_SMOKE_RECT="0,0,1,1" \
      BRIVO_SMOKE_DOCUMENT="${document:-none}" "$checker" --gtest_filter='XvfbSmokeCheck.*' >/dev/null 2>&1 || true
    echo "xvfb-smoke: the window as it was: $shots/xvfb-smoke-failed.png" >&2
  fi
  exit 1
}
# Polls `condition` every 0.1 s for up to `seconds`.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/setup installs it)"
command -v xdotool >/dev/null || skip "xdotool is not installed (scripts/setup installs it)"

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the given descriptor.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
has_display() { [ -s "$work/display" ]; }
wait_for 10 has_display || skip "no X server could be started: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')"
export DISPLAY=":$(head -n 1 "$work/display")"

home="$work/home"
mkdir -p "$home/Documents" "$home/Downloads"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb
"$brivo" >"$work/brivo.log" 2>&1 &
app=$!

window=""
find_window() {
  kill -0 "$app" 2>/dev/null || fail "the program ended while starting"
  window=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ]
}
wait_for 15 find_window || fail "no window appeared"
# No window manager runs: the window is given the keyboard directly.
xdotool windowfocus --sync "$window"

drafts="$home/Documents/Brivo/Drafts"
document=""
new_document() {
  document=$(find "$drafts" -name '*.brivo' 2>/dev/null | head -n 1)
  [ -n "$document" ]
}
folder_ready() { [ -d "$drafts" ]; }
wait_for 10 folder_ready || fail "the workspace was not made"
xdotool key --clearmodifiers ctrl+n
wait_for 10 new_document || fail "Ctrl+N made no document"

# A rectangle: its tool by key, then a drag over the canvas (window pixels).
x1=520 y1=220 x2=720 y2=360
draw_rectangle() {
  xdotool key r
  xdotool mousemove --window "$window" "$x1" "$y1"
  xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" $((x1 + (x2 - x1) * step / 8)) $((y1 + (y2 - y1) * step / 8))
  done
  xdotool mouseup 1
  # The pointer leaves the rectangle so no hover outline covers it.
  xdotool mousemove --window "$window" 300 700
}

# The auto-save writes after ten idle seconds. On a loaded machine the editor can open
# after the file exists, so input sent too early is lost: draw again until one is saved.
saved() { grep -q '"Rectangle"' "$document" 2>/dev/null; }
drawn=""
for attempt in 1 2; do
  sleep $((attempt))
  draw_rectangle
  if wait_for 25 saved; then drawn=1; break; fi
done
[ -n "$drawn" ] || fail "the auto-save did not write the rectangle"

shot="$work/editor.png"
BRIVO_SMOKE_WINDOW="$window" BRIVO_SMOKE_SHOT="$shot" BRIVO_SMOKE_DOCUMENT="$document" \
  BRIVO_SMOKE_RECT="$x1,$y1,$x2,$y2" "$checker" --gtest_filter='XvfbSmokeCheck.*' --gtest_brief=1 ||
  fail "the screenshot or the document is wrong"
if [ -n "$shots" ] && [ -f "$shot" ]; then
  cp "$shot" "$shots/xvfb-smoke-editor.png"
fi

# Quit through the key map; the program ends by itself with code 0.
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+q
ended() { ! kill -0 "$app" 2>/dev/null; }
wait_for 10 ended || fail "Ctrl+Q did not end the program"
code=0
wait "$app" || code=$?
app=""
[ "$code" = 0 ] || fail "the program ended with code $code"
saved || fail "the document lost the rectangle on quitting"
echo "xvfb-smoke: passed"
