#!/usr/bin/env bash
# The running launcher as a player uses it, measured: resident memory, frames drawn, the launcher's own
# work per frame and the processor time it takes. Starts the built launcher under a fresh X server with a
# window manager, a synthetic game of CARS cars with pictures and a stand-in public list of SERVERS
# servers, then: rests on HOME, scrolls LIBRARY and DRIVE end to end and back (PASSES times), rests on
# ONLINE and has the list fetched three times more, looks at SETTINGS and changes the size there, leaves the window untouched (60 s, then IDLE s
# more), and finally puts another window in front with a stand-in Steam and a stand-in game running. Run by hand (minutes, not a test):
#
#   cmake --build --preset release -j3 --target velodeck write-synthetic-game write-lobby-list
#   bench/launcher_session.sh            # CARS=4000 SERVERS=9000 PASSES=1 IDLE=30 SIZE=1280x800
#
# Prints one line per phase: resident MiB at its end, without the software renderer's code ("own"), the
# peak so far and the phase's own peak ("top"), frames drawn, the launcher's work per frame (p95, max and
# how many passed 16 ms), the GUI thread's own processor time in a frame (the largest, and how many passed
# 16 ms: what other programs running meanwhile do not add to) and the processor time used as a share of one
# core. SESSION_OUT=folder keeps the marks and the frame log there, and the memory map at each mark
# (smaps-PHASE).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${VELODECK_BINARY:-$root/build/release/src/velodeck}
tools=$root/build/release/bench
for t in "$binary" "$tools/write-synthetic-game" "$tools/write-lobby-list"; do
  [ -x "$t" ] || { echo "launcher_session: build $t first" >&2; exit 1; }
done
if [ -z "${SESSION_INNER:-}" ]; then
  export SESSION_INNER=1
  exec xvfb-run -a -s "-screen 0 ${SIZE:-1280x800}x24" "$0" "$@"
fi

cars=${CARS:-4000} servers=${SERVERS:-9000} passes=${PASSES:-1} idle=${IDLE:-30}
py=/usr/bin/python3
x11=$root/tests/window/x11_window.py
# The game and the list go into this run's own folder unless SESSION_KEEP names one to keep them in.
kept=${SESSION_KEEP:-}
home=$(mktemp -d)
kept=${kept:-$home/kept}
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
config=$XDG_CONFIG_HOME/Quillon/Quillon
mkdir -p "$config/config" "$home/documents/Assetto Corsa/cfg"
# The game and the list are made once per SESSION_KEEP folder (writing 4,000 pictures takes a while).
game=$kept/game/assettocorsa
[ -d "$game/content" ] || "$tools/write-synthetic-game" "$game" "$cars" $((cars * 3 / 10)) > /dev/null
mkdir -p "$kept/lobby/lobby.ashx"
[ -f "$kept/lobby/lobby.ashx/list" ] || "$tools/write-lobby-list" "$kept/lobby/lobby.ashx/list" "$servers" > /dev/null
port=$((30000 + $$ % 20000))
(cd "$kept/lobby" && exec "$py" -m http.server "$port" --bind 127.0.0.1) > /dev/null 2>&1 &
web=$!
printf '{"ac_install_path": "%s", "ac_documents_path": "%s"}\n' "$game" "$home/documents" \
  > "$config/config/config.json"
printf '{"lobby": ["127.0.0.1:%s"]}\n' "$port" > "$config/config/velodeck-settings.json"

openbox --sm-disable > /dev/null 2>&1 &
wm=$!
for _ in $(seq 50); do "$py" "$x11" managed && break; sleep 0.1; done
frames=$home/frames.log
VELODECK_FRAME_LOG=$frames VELODECK_KNOCK_PORT=$((20000 + $$ % 20000)) "$binary" > "$home/launcher.log" 2>&1 &
pid=$!
stand_ins=()
trap 'kill $pid $wm $web "${stand_ins[@]}" 2>/dev/null || true; rm -rf "$home"' EXIT
read -r wx wy ww wh < <("$py" "$x11" wait Velodeck 30)
mid_x=$((ww / 2 + 120)) mid_y=$((wh / 2 + 40))

# Phase marks: monotonic nanoseconds (the launcher's steady clock) with the memory and processor time.
marks=$home/marks
# The software renderer's code (the GL driver's compiler and rasteriser) is counted apart: a machine with a
# GPU driver does not carry it.
mark() {
  local rss hwm ticks renderer
  rss=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status)
  renderer=$(awk '/^[0-9a-f]+-[0-9a-f]+ / {lib = $6 ~ /libLLVM|swrast|_dri\.so|libgallium/}
                  lib && /^Rss:/ {kb += $2} END {print kb + 0}' /proc/$pid/smaps)
  hwm=$(awk '/^VmHWM/ {print $2}' /proc/$pid/status)
  ticks=$(awk '{print $14 + $15}' /proc/$pid/stat)
  echo "$1 $("$py" -c 'import time; print(time.monotonic_ns())') $rss $hwm $ticks $renderer" >> "$marks"
  # The kernel's high-water mark starts again from here, so each phase's peak is its own.
  echo 5 2> /dev/null > /proc/$pid/clear_refs || true
  [ -z "${SESSION_OUT:-}" ] || { mkdir -p "$SESSION_OUT" && cp /proc/$pid/smaps "$SESSION_OUT/smaps-$1"; }
}
page() { "$py" "$x11" keys Velodeck ctrl+k; sleep 0.4; "$py" "$x11" keys Velodeck "$1" Return; sleep 1.5; }
# The wheel turned fast: N notches (negative: up) at the content's middle, 100 a second.
wheel() {
  "$py" - "$1" "$mid_x" "$mid_y" <<'WHEEL'
import sys, time
from Xlib import X, display
from Xlib.ext import xtest
d = display.Display()
n, x, y = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
sys.path.insert(0, "")
root = d.screen().root
xtest.fake_input(d, X.MotionNotify, x=x, y=y); d.sync()
button = 5 if n > 0 else 4
for _ in range(abs(n)):
    xtest.fake_input(d, X.ButtonPress, button); xtest.fake_input(d, X.ButtonRelease, button); d.sync()
    time.sleep(0.01)
WHEEL
}
# A plain window of another program, put in front (the launcher loses the focus).
other_window() {
  "$py" - <<'OTHER' &
import time
from Xlib import X, display
d = display.Display()
w = d.screen().root.create_window(0, 0, 300, 200, 0, d.screen().root_depth, X.InputOutput, X.CopyFromParent,
                                  background_pixel=d.screen().white_pixel)
w.set_wm_name("Other")
w.map(); d.sync(); time.sleep(0.5)
w.set_input_focus(X.RevertToParent, X.CurrentTime); w.raise_window(); d.sync()
time.sleep(100000)
OTHER
  stand_ins+=($!)
}

sleep 10; mark start
"$py" "$x11" click Velodeck "$mid_x" "$mid_y"  # the pointer over the content
for n in $(seq "$passes"); do
  page Library; wheel 2500; wheel -2500; mark "library-$n"
  page Drive; wheel 2500; wheel -2500; mark "drive-$n"
done
page Online; sleep 15; wheel 300; wheel -300; mark online
# Three refetches through the Refresh button (where it sits at 1280x800), each new list's rows scrolled.
for n in 1 2 3; do
  "$py" "$x11" click Velodeck 845 80; sleep 10; wheel 300; wheel -300; mark "online-refetch-$n"
done
page Settings; sleep 1; "$py" "$x11" keys Velodeck Tab; mark settings
# The size slider on APPEARANCE, clicked a fifth along from 100 % (where it sits at 1280x800): one zoom
# change, which builds the fonts again.
"$py" "$x11" click Velodeck 341 125; sleep 1; "$py" "$x11" click Velodeck 430 675; sleep 3; mark zoom
"$py" "$x11" keys Velodeck ctrl+k; sleep 0.4; "$py" "$x11" keys Velodeck Library Return; sleep 2
mark untouched-start; sleep 60; mark untouched-first-60s; sleep "$idle"; mark untouched-after-60s
# A stand-in Steam and a stand-in game, each a program with the name the launcher watches for.
bash -c 'exec -a steam.exe sleep 100000' & stand_ins+=($!)
bash -c "exec -a $game/acs.exe sleep 100000" & stand_ins+=($!)
"$py" "$x11" click Velodeck "$mid_x" "$mid_y"; sleep 5; mark game-running-in-front
other_window; sleep 3; mark game-behind-start; sleep 30; mark game-behind-end

"$py" "$x11" close Velodeck
wait "$pid" || true
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores; $cars cars, $servers servers, $passes passes"
[ -z "${SESSION_OUT:-}" ] || { mkdir -p "$SESSION_OUT" && cp "$marks" "$frames" "$SESSION_OUT"/; }
"$py" - "$marks" "$frames" "$(getconf CLK_TCK)" <<'REPORT'
import sys
marks = [l.split() for l in open(sys.argv[1])]
log = open(sys.argv[2]).read().split("\n")
tck = int(sys.argv[3])
first = next(int(l.split()[1]) for l in log if l.startswith("first_frame_ns"))
# Each frame: when it began, its work (wall) and, where logged, the GUI thread's processor time in it.
frames = [(int(f[1]), int(f[2]), int(f[3]) if len(f) > 3 else int(f[2]))
          for f in (l.split() for l in log if l.startswith("frame "))]
# The frame log's times count from the first frame; the marks from the machine's start.
base = first - frames[0][0] if frames else first
prev = None
peak = 0
print(f"{'phase':24} {'RSS MiB':>8} {'own':>6} {'peak':>6} {'top':>6} {'frames':>7} {'p95 ms':>7} {'max ms':>7} {'>16 ms':>6} {'cpu max':>7} {'>16':>4} {'core %':>7}")
for name, ns, rss, hwm, ticks, renderer in marks:
    ns, rss, top, ticks, own = int(ns), int(rss), int(hwm), int(ticks), int(rss) - int(renderer)
    peak = max(peak, top)
    if prev:
        span = [w for t, w, _ in frames if prev[0] <= t + base < ns]
        cpu = [c for t, _, c in frames if prev[0] <= t + base < ns]
        span.sort()
        p95 = span[int(len(span) * 0.95)] / 1e6 if span else 0
        mx = span[-1] / 1e6 if span else 0
        core = 100 * (ticks - prev[1]) / tck / ((ns - prev[0]) / 1e9)
        slow = sum(1 for w in span if w > 16e6)
        cpu_max = max(cpu, default=0) / 1e6
        cpu_slow = sum(1 for c in cpu if c > 16e6)
        print(f"{name:24} {rss/1024:8.1f} {own/1024:6.1f} {peak/1024:6.1f} {top/1024:6.1f} {len(span):7} {p95:7.2f} {mx:7.2f} {slow:6} {cpu_max:7.2f} {cpu_slow:4} {core:7.1f}")
    else:
        print(f"{name:24} {rss/1024:8.1f} {own/1024:6.1f} {peak/1024:6.1f} {top/1024:6.1f}")
    prev = (ns, ticks)
REPORT
