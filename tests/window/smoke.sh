#!/usr/bin/env bash
# Starts the real launcher under an X server with a throwaway home, and checks that it shows its window
# in the Terminal palette's background, stays idle (draws almost nothing while nothing happens), moves
# the last run's crash note aside, and exits cleanly when its window is closed. The window opens
# maximised with the default settings and at 1120 x 780 (at least 900 x 640) with full screen off.
#   smoke.sh VELODECK_BINARY OUTPUT_FOLDER     (run under xvfb-run)
# A window manager is started for the run when one is installed (openbox), as players have one.
set -euo pipefail
binary=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3  # the system's, which has Xlib
idle_seconds=${IDLE_SECONDS:-5}
# The start moves for a while (the page's entrance, the crash notice's 6 s): idle is counted after that.
settle_seconds=${SETTLE_SECONDS:-8}
max_frames=${MAX_FRAMES:-3}

mkdir -p "$out"
home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT
# The launcher sees its own processes only (a process list of its own, where the system allows one):
# programs named like the game or Steam that run elsewhere on the machine, a player's or other tests'
# stand-ins, must not change what it shows.
alone=()
if unshare --user --map-current-user --pid --fork --kill-child --mount-proc true 2>/dev/null; then
  alone=(unshare --user --map-current-user --pid --fork --kill-child --mount-proc)
  # The leak checker of a sanitizer build cannot stop the launcher's threads inside that namespace and
  # fails its clean exit; the app's leaks are checked by its own tests.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
else
  echo "note: no process list of its own here; programs named like the game elsewhere on the machine show"
fi
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
data=$XDG_CONFIG_HOME/Quillon/Quillon/config
mkdir -p "$data"

managed=""
if command -v openbox > /dev/null; then
  openbox --sm-disable > "$out/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do "$py" "$here/x11_window.py" managed && { managed=1; break; }; sleep 0.1; done
  [ -n "$managed" ] || { echo "window smoke: the window manager did not start" >&2; exit 1; }
fi
echo "window manager: $([ -n "$managed" ] && echo openbox || echo none)"

# A port of its own, so a launcher already running on this machine (or another test's) is never knocked.
knock_port=$((20000 + $$ % 20000))
pid=""
fail() { echo "window smoke: $*" >&2; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

start() {  # start NAME: the launcher, its frames logged to $out/NAME-frames.txt; sets x y width height
  VELODECK_KNOCK_PORT=$knock_port VELODECK_FRAME_LOG=$out/$1-frames.txt \
    LD_PRELOAD=${VELODECK_PRELOAD:-} ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    "${alone[@]}" "$binary" > "$out/$1.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  read -r x y width height < <("$py" "$here/x11_window.py" wait Velodeck 60) || fail "$1: the window did not appear"
  echo "$1: window at $x,$y size ${width}x$height"
}

close_and_wait() {  # close_and_wait NAME
  "$py" "$here/x11_window.py" close Velodeck || fail "$1: could not ask the window to close"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    # Say where it is stuck.
    command -v gdb > /dev/null && gdb -p "$pid" -batch -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' >&2 || true
    fail "$1: the launcher is still running 30 s after its window was closed"
  fi
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$out/$1.log" >&2; fail "$1: the launcher exited with status $status"; }
  pid=""
}

# ---- the default settings: full screen, a crash note left by the last run ----
printf 'Velodeck stopped unexpectedly.\n' > "$data/velodeck-crash.txt"
# Calm: the picture behind the pages stands still, so nothing but the start moves.
printf '{"calm": true, "lobby": ["127.0.0.1:9"]}\n' > "$data/velodeck-settings.json"
start default
if [ -n "$managed" ]; then
  # The window manager may take a moment to apply the state.
  maximised=""
  for _ in $(seq 50); do "$py" "$here/x11_window.py" maximised Velodeck && { maximised=1; break; }; sleep 0.1; done
  [ -n "$maximised" ] || fail "default: the window is not maximised (${width}x$height)"
fi
[ -f "$data/velodeck-crash.seen.txt" ] && [ ! -e "$data/velodeck-crash.txt" ] || fail "the crash note was not moved aside"

# Drawn in the Terminal palette: the page's margins at the right-hand corners show its background 0A0A0F.
# A loaded machine may take a while to draw the first frame, so look again until it is there.
shown_background() {
  import -window root "$out/window.png"
  read -r x y width height < <("$py" "$here/x11_window.py" wait Velodeck 5)
  for point in "$((x + width - 6)),$((y + 5))" "$((x + width - 6)),$((y + height - 6))"; do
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

sleep "$((settle_seconds + idle_seconds))"
close_and_wait default
all=$(sed -n "s/^frames //p" "$out/default-frames.txt")
frames=$(awk -v after="$settle_seconds" '$1 == "frame" && $2 > after * 1e9 { n++ } END { print n + 0 }' "$out/default-frames.txt")
slowest=$(awk '$1 == "frame" && $3 > max { max = $3 } END { printf "%.1f", max / 1e6 }' "$out/default-frames.txt")
echo "frames drawn: $all, $frames of them after the first ${settle_seconds} s; the slowest took $slowest ms"
[ "$all" -ge 1 ] || fail "no frame was drawn"
[ "$frames" -le "$max_frames" ] || fail "$frames frames drawn while idle; an idle window draws at most $max_frames"

# ---- full screen off: the window's own size ----
printf '{"full_screen": false, "calm": true, "lobby": ["127.0.0.1:9"]}\n' > "$data/velodeck-settings.json"
start windowed
[ "$width" -eq 1120 ] && [ "$height" -eq 780 ] || fail "windowed: the window is ${width}x$height, not 1120x780"
if [ -n "$managed" ] && "$py" "$here/x11_window.py" maximised Velodeck; then fail "windowed: the window is maximised"; fi
close_and_wait windowed
echo "window smoke: passed"
