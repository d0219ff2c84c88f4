#!/usr/bin/env bash
# The game's Proton prefix made while the launcher runs: with Steam up but the game never started from it,
# DRIVE holds Drive back (a click starts nothing); once the prefix appears, as the game's first start from
# Steam makes it, a click on Drive starts the game, without the launcher being restarted or touched
# meanwhile. Screenshots are kept in OUTPUT_FOLDER.
#   drive_prefix.sh VELODECK_BINARY OUTPUT_FOLDER     (run under xvfb-run)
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
fail() { echo "drive prefix: $*" >&2; import -window root "$out/failed.png" || true; exit 1; }
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
data=$XDG_CONFIG_HOME/Quillon/Quillon/config
mkdir -p "$data"

# A stand-in Steam holding the game, with a Proton that runs what it is given; its client runs.
steam=$home/.steam/steam
apps=$steam/steamapps
game=$apps/common/assettocorsa
mkdir -p "$game/content/cars/vd_one/ui" "$game/content/tracks/vd_ring/ui" "$apps/common/Proton 9.0" \
  "$steam/ubuntu12_32"
printf '"AppState"\n{\n  "appid" "244210"\n  "installdir" "assettocorsa"\n}\n' > "$apps/appmanifest_244210.acf"
printf '{"name": "One"}' > "$game/content/cars/vd_one/ui/ui_car.json"
printf 'x' > "$game/content/cars/vd_one/data.acd"
printf '{"name": "Ring", "length": "3000"}' > "$game/content/tracks/vd_ring/ui/ui_track.json"
printf '"manifest"\n{\n  "version" "2"\n  "commandline" "/proton %%verb%%"\n}\n' > "$apps/common/Proton 9.0/toolmanifest.vdf"
printf '#!/bin/sh\nexec "$2"\n' > "$apps/common/Proton 9.0/proton"
# The game: says it started, then stays a while.
printf '#!/bin/sh\n: > "%s/started"\nexec sleep 60\n' "$home" > "$game/acs.exe"
chmod +x "$apps/common/Proton 9.0/proton" "$game/acs.exe"
cp "$(command -v sleep)" "$steam/ubuntu12_32/steam"

printf '{"ac_install_path": "%s"}\n' "$game" > "$data/config.json"
printf '{"full_screen": false, "calm": true, "lobby": ["127.0.0.1:9"]}\n' > "$data/velodeck-settings.json"

if command -v openbox > /dev/null; then
  openbox --sm-disable > "$out/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do "$py" "$x11" managed && break; sleep 0.1; done
fi
# The launcher and the Steam client in a process list of their own where the system allows it, so a game
# that another test runs on this machine is not taken for one running here.
own=()
if [ "$(id -u)" -eq 0 ]; then own=(unshare --pid --fork --kill-child --mount-proc)
else own=(unshare --user --map-root-user --pid --fork --kill-child --mount-proc); fi
"${own[@]}" true 2> /dev/null || own=()
VELODECK_KNOCK_PORT=$((20000 + $$ % 20000)) "${own[@]}" /bin/sh -c '"$1" 600 & exec "$2"' sh \
  "$steam/ubuntu12_32/steam" "$binary" > "$out/launcher.log" 2>&1 &
launcher=$!
pids+=("$launcher")
read -r x y width height < <("$py" "$x11" wait Velodeck 20) || fail "the window did not appear"
sleep 3  # the first frames and the splash

"$py" "$x11" keys Velodeck ctrl+k
sleep 1
"$py" "$x11" keys Velodeck Drive Return
sleep 3
# The Drive button: 232 x 50, 20 points from the page's right edge and 16 from its bottom.
drive_x=$((width - 20 - 20 - 116))
drive_y=$((height - 20 - 16 - 25))

# Without the prefix, a click starts nothing.
import -window root "$out/no-prefix.png"
"$py" "$x11" click Velodeck "$drive_x" "$drive_y"
sleep 5
[ ! -e "$home/started" ] || fail "Drive started the game without its prefix"

# The player starts the game once from Steam, which makes the prefix; nothing is touched in the launcher.
mkdir -p "$apps/compatdata/244210/pfx/drive_c/users/steamuser/Documents"
started=""
for _ in $(seq 30); do
  sleep 2
  "$py" "$x11" click Velodeck "$drive_x" "$drive_y"
  for _ in $(seq 10); do
    [ -e "$home/started" ] && { started=1; break; }
    sleep 0.2
  done
  [ -n "$started" ] && break
done
import -window root "$out/prefix-made.png"
[ -n "$started" ] || fail "Drive did not start the game within a minute of the prefix appearing"
kill -0 "$launcher" 2>/dev/null || fail "the launcher is gone"
echo "drive prefix: passed"
