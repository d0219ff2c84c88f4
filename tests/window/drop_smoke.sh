#!/usr/bin/env bash
# Drags a car's zip over the real launcher and away again (the drop overlay comes and goes), then drops
# it as a file manager would (XDND) and installs it: the drop writes nothing and opens LIBRARY's Add
# content view with the car's card; INSTALL copies the car into the game's content/cars, and the card
# goes as the game is looked at again. Screenshots are kept in OUTPUT_FOLDER.
#   drop_smoke.sh VELODECK_BINARY OUTPUT_FOLDER     (run under xvfb-run)
set -euo pipefail
binary=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3  # the system's, which has Xlib
x11=$here/x11_window.py

mkdir -p "$out"
home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "drop smoke: $*" >&2; exit 1; }
# The launcher sees its own processes only (a process list of its own, where the system allows one):
# programs named like the game or Steam that run elsewhere on the machine, a player's or other tests'
# stand-ins, must not change what it shows.
alone=()
if unshare --user --map-current-user --pid --fork --kill-child --mount-proc true 2>/dev/null; then
  alone=(unshare --user --map-current-user --pid --fork --kill-child --mount-proc)
else
  echo "note: no process list of its own here; programs named like the game elsewhere on the machine show"
fi
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
data=$XDG_CONFIG_HOME/Quillon/Quillon/config
mkdir -p "$data"

# A game with one car, and a car in a zip beside it.
game=$home/game
mkdir -p "$game/content/cars/vd_one/ui" "$game/content/tracks" "$home/documents/Assetto Corsa/cfg"
printf '{"name": "One"}' > "$game/content/cars/vd_one/ui/ui_car.json"
printf 'x' > "$game/content/cars/vd_one/data.acd"
"$py" - "$home/vd_dropped.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("vd_dropped/ui/ui_car.json", '{"name": "Dropped GT"}')
    z.writestr("vd_dropped/data.acd", "acd")
PY
printf '{"ac_install_path": "%s", "ac_documents_path": "%s"}\n' "$game" "$home/documents" > "$data/config.json"
printf '{"full_screen": false, "calm": true, "lobby": ["127.0.0.1:9"]}\n' > "$data/velodeck-settings.json"

if command -v openbox > /dev/null; then
  openbox --sm-disable > "$out/openbox.log" 2>&1 &
  pids+=($!)
fi
VELODECK_KNOCK_PORT=$((20000 + $$ % 20000)) "${alone[@]}" "$binary" > "$out/launcher.log" 2>&1 &
pids+=($!)
read -r x y width height < <("$py" "$x11" wait Velodeck 60) || fail "the window did not appear"

# Held over the window, the files bring up the drop overlay, whose accent frame runs nearly the window's
# width; taken away, it goes. The files are held until the overlay is seen (a busy machine may take its
# time over the first frames), then taken away. Each wait ends when what it waits for shows; only a hang
# reaches its limit.
frame=$((width - 80))
"$py" "$x11" drag Velodeck 120 "$home/vd_dropped.zip" &
dragging=$!
shown=""
for _ in $(seq 240); do
  sleep 0.25
  if "$py" "$x11" spot Velodeck 00B4FF "$frame" > /dev/null; then shown=1; break; fi
done
import -window root "$out/dragging.png"
kill -USR1 "$dragging" 2>/dev/null || true  # take the files away
[ -n "$shown" ] || fail "no drop overlay while the files hover (see $out/dragging.png)"
wait "$dragging" || fail "the window did not take the files it was dragged"
gone=""
for _ in $(seq 240); do
  sleep 0.25
  if ! "$py" "$x11" spot Velodeck 00B4FF "$frame" > /dev/null; then gone=1; break; fi
done
[ -n "$gone" ] || fail "the drop overlay stayed after the files left"

"$py" "$x11" drop Velodeck "$home/vd_dropped.zip" || fail "the window did not take the drop"
sleep 1.5
import -window root "$out/dropped.png"
[ ! -e "$game/content/cars/vd_dropped" ] || fail "the drop wrote into the game before INSTALL was pressed"

# INSTALL: the card's accent button, the first wide run of the accent below the drop zone's card.
# While the first content scan runs the game is not known yet and INSTALL is drawn disabled: wait for it.
spotted=""
for _ in $(seq 240); do
  if spotted=$("$py" "$x11" spot Velodeck 00B4FF 100); then break; fi
  spotted=""
  sleep 0.5
done
[ -n "$spotted" ] || fail "no INSTALL button after the drop (see $out/dropped.png)"
read -r bx by <<< "$spotted"
echo "INSTALL at $bx,$by"
"$py" "$x11" click Velodeck "$bx" "$by"
for _ in $(seq 600); do [ -f "$game/content/cars/vd_dropped/ui/ui_car.json" ] && break; sleep 0.1; done
[ -f "$game/content/cars/vd_dropped/ui/ui_car.json" ] || fail "INSTALL did not put the car into content/cars"
# The look-again empties the list: the card and its button go.
card_gone=""
for _ in $(seq 240); do
  if ! "$py" "$x11" spot Velodeck 00B4FF 100 > /dev/null; then card_gone=1; break; fi
  sleep 0.25
done
import -window root "$out/installed.png"
[ -n "$card_gone" ] || fail "the car's card is still shown after INSTALL (see $out/installed.png)"
"$py" "$x11" close Velodeck
echo "drop smoke: passed"
