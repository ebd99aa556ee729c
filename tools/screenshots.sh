#!/usr/bin/env bash
# Takes the main window's screenshots in docs/ on Xvfb, with the demo archive and one
# badge read: a 1024 x 600 netbook, a 1920 x 1080 desktop and a 1366 x 768 laptop at
# twice the scale. Xvfb has no window manager, so the window is sized to the whole
# screen as a maximized one is (without a title bar).
# Usage: tools/screenshots.sh [BUILD_DIR]   (default build/test)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/test}" && pwd)"
work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
export ASAN_OPTIONS=detect_leaks=0

shoot() { # WIDTHxHEIGHT SCALE FILE
  local size=$1 scale=$2 file=$3 folder="$work/$3"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
  local xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  "$build/tools/quendra-demo" "$folder" >/dev/null
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$build/quendra" "$folder" &
  local app=$!
  pids+=("$app")
  local window
  window="$(xdotool search --sync --onlyvisible --name '^Gestione corsi$' | head -1)"
  xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 100% 100% windowfocus --sync "$window"
  sleep 1
  # A volunteer of the demo archive reads the badge.
  xdotool type --delay 30 0020002
  xdotool key Return
  sleep 2
  "$build/tools/quendra-screenshot" "$root/docs/$file"
  kill "$app" "$xvfb"
  wait "$app" "$xvfb" 2>/dev/null || true
  rm -f "$work/display"
  echo "docs/$file"
}

shoot 1024x600 1 main-window-1024x600.png
cp "$root/docs/main-window-1024x600.png" "$root/docs/main-window.png"
shoot 1920x1080 1 main-window-1920x1080.png
shoot 1366x768 2 main-window-1366x768-scala2.png
