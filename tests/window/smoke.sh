#!/usr/bin/env bash
# Starts the real launcher under an X server with a throwaway home, and checks that it shows its window
# in the Terminal palette's background, stays idle (draws almost nothing while nothing happens), moves
# the last run's crash note aside, and exits cleanly when its window is closed.
#   smoke.sh VELODECK_BINARY OUTPUT_FOLDER     (run under xvfb-run)
set -euo pipefail
binary=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3  # the system's, which has Xlib
idle_seconds=${IDLE_SECONDS:-5}
max_frames=${MAX_FRAMES:-12}

mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
data=$XDG_CONFIG_HOME/Quillon/Quillon/config
mkdir -p "$data"
printf 'Velodeck stopped unexpectedly.\n' > "$data/velodeck-crash.txt"

# A port of its own, so a launcher already running on this machine (or another test's) is never knocked.
knock_port=$((20000 + $$ % 20000))
VELODECK_KNOCK_PORT=$knock_port VELODECK_FRAME_LOG=$out/frames.txt "$binary" > "$out/launcher.log" 2>&1 &
pid=$!
fail() { echo "window smoke: $*" >&2; kill "$pid" 2>/dev/null || true; exit 1; }

read -r x y width height < <("$py" "$here/x11_window.py" wait Velodeck 20) || fail "the window did not appear"
echo "window at $x,$y size ${width}x$height"
[ "$width" -eq 1120 ] && [ "$height" -eq 780 ] || fail "the window is ${width}x$height, not 1120x780"
[ -f "$data/velodeck-crash.seen.txt" ] && [ ! -e "$data/velodeck-crash.txt" ] || fail "the crash note was not moved aside"

# Not blank: every sampled point of the window shows the Terminal background 0A0A0F. A loaded machine
# may take a while to draw the first frame, so look again until it is there.
shown_background() {
  import -window root "$out/window.png"
  for point in "$((x + 5)),$((y + 5))" "$((x + width / 2)),$((y + height / 2))" "$((x + width - 6)),$((y + height - 6))"; do
    colour=$(/usr/bin/convert "$out/window.png" -format "%[hex:p{$point}]" info:)
    [ "${colour:0:6}" = "0A0A0F" ] || { last="the pixel at $point is #$colour, not the background #0A0A0F"; return 1; }
  done
}
shown=""
for _ in $(seq 60); do
  if shown_background; then shown=1; break; fi
  sleep 0.5
done
[ -n "$shown" ] || fail "$last"

sleep "$idle_seconds"
"$py" "$here/x11_window.py" close Velodeck || fail "could not ask the window to close"
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  # Say where it is stuck.
  command -v gdb > /dev/null && gdb -p "$pid" -batch -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' >&2 || true
  fail "the launcher is still running 30 s after its window was closed"
fi
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$out/launcher.log" >&2; fail "the launcher exited with status $status"; }

frames=$(sed -n "s/^frames //p" "$out/frames.txt")
echo "frames drawn: $frames (start-up, then ${idle_seconds} s idle)"
[ "$frames" -ge 1 ] && [ "$frames" -le "$max_frames" ] || fail "$frames frames drawn; an idle window draws at most $max_frames"
echo "window smoke: passed"
