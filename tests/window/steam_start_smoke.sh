#!/usr/bin/env bash
# A click on DRIVE in the real launcher, in a player's Steam home on Linux: Steam in ~/.local/share/Steam
# (running, reached through the ~/.steam/steam link) with Proton and its runtime; the game with the shader
# patch's loader and its prefix in a second library outside the home folder, an old prefix left in the
# first; the driver's launch options for the game in localconfig.vdf. The stand-in Proton writes down its
# arguments and environment: the game is started as Steam starts it, and race.ini is in the prefix of the
# game's library.
#   steam_start_smoke.sh VELODECK_BINARY OUTPUT_FOLDER     (run under xvfb-run)
set -euo pipefail
binary=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3  # the system's, which has Xlib
x11=$here/x11_window.py

mkdir -p "$out"
root=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "steam start smoke: $*" >&2; exit 1; }
home=$root/home
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
data=$XDG_CONFIG_HOME/Quillon/Quillon/config
mkdir -p "$data" "$home/.steam" "$root/bin"

steam=$home/.local/share/Steam
library=$root/mnt/SteamLibrary
common=$steam/steamapps/common
game=$library/steamapps/common/assettocorsa
documents=pfx/drive_c/users/steamuser/Documents
mkdir -p "$steam/ubuntu12_32" "$steam/config" "$steam/userdata/22202/config" "$common/Proton 9.0" \
  "$common/SteamLinuxRuntime_sniper" "$steam/steamapps/compatdata/244210/$documents" \
  "$library/steamapps/compatdata/244210/$documents"
ln -s "$steam" "$home/.steam/steam"
mkdir -p "$game/content/cars/vd_gt/ui" "$game/content/tracks/vd_ring/ui"
printf '{"name": "VD GT"}' > "$game/content/cars/vd_gt/ui/ui_car.json"
printf 'acd' > "$game/content/cars/vd_gt/data.acd"
printf '{"name": "VD Ring"}' > "$game/content/tracks/vd_ring/ui/ui_track.json"
printf 'MZ' > "$game/acs.exe"
printf 'MZ' > "$game/dwrite.dll"
printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n\t"1"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n}\n' \
  "$steam" "$library" > "$steam/steamapps/libraryfolders.vdf"
printf '"AppState"\n{\n\t"appid"\t\t"244210"\n\t"installdir"\t\t"assettocorsa"\n}\n' \
  > "$library/steamapps/appmanifest_244210.acf"
printf '"users"\n{\n\t"76561197960287930"\n\t{\n\t\t"AccountName"\t\t"sam"\n\t\t"PersonaName"\t\t"Sam Rider"\n\t\t"MostRecent"\t\t"1"\n\t}\n}\n' \
  > "$steam/config/loginusers.vdf"
options='PROTON_LOG=1 WINEDLLOVERRIDES=\"d3d11=n\" gamemoderun %command% -fps 60 > ~/ac.log'
printf '"UserLocalConfigStore"\n{\n\t"Software"\n\t{\n\t\t"Valve"\n\t\t{\n\t\t\t"Steam"\n\t\t\t{\n\t\t\t\t"apps"\n\t\t\t\t{\n\t\t\t\t\t"244210"\n\t\t\t\t\t{\n\t\t\t\t\t\t"LaunchOptions"\t\t"%s"\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n' \
  "$options" > "$steam/userdata/22202/config/localconfig.vdf"
printf '"manifest"\n{\n  "commandline" "/proton %%verb%%"\n  "require_tool_appid" "1628350"\n}\n' \
  > "$common/Proton 9.0/toolmanifest.vdf"
cat > "$common/Proton 9.0/proton" <<'PROTON'
#!/bin/sh
{ for a in "$@"; do printf 'argument %s\n' "$a"; done; env; } > proton.part && mv proton.part proton.log
PROTON
printf '"manifest"\n{\n  "commandline" "/_v2-entry-point --verb=%%verb%% --"\n}\n' \
  > "$common/SteamLinuxRuntime_sniper/toolmanifest.vdf"
printf '#!/bin/sh\nwhile [ "$1" != -- ]; do shift; done\nshift\nexec "$@"\n' > "$common/SteamLinuxRuntime_sniper/_v2-entry-point"
printf '"AppState"\n{\n\t"installdir"\t\t"SteamLinuxRuntime_sniper"\n}\n' > "$steam/steamapps/appmanifest_1628350.acf"
printf '#!/bin/sh\nexport WRAPPED_BY=gamemoderun\nexec "$@"\n' > "$root/bin/gamemoderun"
chmod +x "$common/Proton 9.0/proton" "$common/SteamLinuxRuntime_sniper/_v2-entry-point" "$root/bin/gamemoderun"
printf '{"ac_install_path": "%s"}\n' "$game" > "$data/config.json"
printf '{"full_screen": false, "calm": true, "lobby": ["127.0.0.1:9"]}\n' > "$data/velodeck-settings.json"

if command -v openbox > /dev/null; then
  openbox --sm-disable > "$out/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do "$py" "$x11" managed && break; sleep 0.1; done
fi
# Steam is running: its client is the program "steam" in its ubuntu12_32 folder. It and the launcher run in
# a process namespace of their own where the system allows one, so that a stand-in game another test runs
# on this machine is not taken for the player's.
cp "$(command -v sleep)" "$steam/ubuntu12_32/steam"
isolate=()
if unshare -r --pid --fork --kill-child --mount-proc true 2> /dev/null; then
  isolate=(unshare -r --pid --fork --kill-child --mount-proc)
fi
PATH=$root/bin:$PATH VELODECK_KNOCK_PORT=$((20000 + $$ % 20000)) "${isolate[@]}" \
  /bin/sh -c '"$0" 600 & exec "$1"' "$steam/ubuntu12_32/steam" "$binary" > "$out/launcher.log" 2>&1 &
pids+=($!)
"$py" "$x11" wait Velodeck 20 > /dev/null || fail "the window did not appear"
sleep 2  # the first frames
"$py" "$x11" keys Velodeck ctrl+k
sleep 0.5
"$py" "$x11" keys Velodeck Drive Return

# DRIVE: the accent button at the drive bar's right, enabled once the content scan has chosen a car and a
# circuit and the start has been checked.
spotted=""
for _ in $(seq 60); do
  if spotted=$("$py" "$x11" spot Velodeck 00B4FF 200); then break; fi
  spotted=""
  sleep 0.5
done
import -window root "$out/drive.png"
[ -n "$spotted" ] || fail "no DRIVE button (see $out/drive.png)"
read -r bx by <<< "$spotted"
echo "DRIVE at $bx,$by"
"$py" "$x11" click Velodeck "$bx" "$by"
for _ in $(seq 200); do [ -f "$game/proton.log" ] && break; sleep 0.1; done
sleep 1
import -window root "$out/pressed.png"
[ -f "$game/proton.log" ] || fail "the click did not start Proton (see $out/pressed.png)"
cp "$game/proton.log" "$out/proton.log"

steamapps=$library/steamapps
for line in "argument waitforexitandrun" "argument $game/acs.exe" "argument -fps" "argument 60" \
  "WRAPPED_BY=gamemoderun" "SteamAppId=244210" "STEAM_COMPAT_APP_ID=244210" \
  "STEAM_COMPAT_DATA_PATH=$steamapps/compatdata/244210" "STEAM_COMPAT_INSTALL_PATH=$game" \
  "STEAM_COMPAT_LIBRARY_PATHS=$steam/steamapps:$steamapps" \
  "STEAM_COMPAT_TOOL_PATHS=$common/Proton 9.0:$common/SteamLinuxRuntime_sniper" \
  "STEAM_COMPAT_SHADER_PATH=$steamapps/shadercache/244210" "STEAM_COMPAT_CLIENT_INSTALL_PATH=$steam" \
  "PROTON_LOG=1" "WINEDLLOVERRIDES=d3d11=n;dwrite=n,b"; do
  grep -qxF -- "$line" "$game/proton.log" || fail "Proton was not started with \"$line\" (see $out/proton.log)"
done
[ -f "$steamapps/compatdata/244210/$documents/Assetto Corsa/cfg/race.ini" ] ||
  fail "race.ini is not in the prefix of the game's library"
[ ! -e "$steam/steamapps/compatdata/244210/$documents/Assetto Corsa" ] ||
  fail "the old prefix in the first library was written into"
"$py" "$x11" close Velodeck
echo "steam start smoke: passed"
