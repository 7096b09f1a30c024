#!/usr/bin/env bash
# Plays Fellgard at this terminal in LOCAL mode, as the sysop would at the console.
#
# Builds what is missing, makes the game directory ./play from the default world
# (build/world), sets up the town there with dmkinit the first time, writes the door
# configuration file and starts dmk2. A town that is already there is kept: run
# `rm -r play` to start afresh.
#
#   FELLGARD_BUILD  the build directory (default: build)
#   FELLGARD_PLAY   the game directory (default: play)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FELLGARD_BUILD:-$root/build}"
play="${FELLGARD_PLAY:-$root/play}"
dmk2="$build/game/dmk2"
dmkinit="$build/tools/dmkinit/dmkinit"
world="$build/world"

if [ ! -t 0 ] || [ ! -t 1 ]; then
    echo "play.sh: run me at a terminal: the game draws its screen there." >&2
    exit 1
fi

if [ ! -x "$dmk2" ] || [ ! -x "$dmkinit" ] || [ ! -d "$world" ]; then
    echo "Building Fellgard in $build ..."
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S "$root" -B "$build" -G Ninja
    fi
    cmake --build "$build" -j2
fi
for needed in "$dmk2" "$dmkinit"; do
    [ -x "$needed" ] || { echo "play.sh: the build made no $needed" >&2; exit 1; }
done
[ -d "$world" ] || { echo "play.sh: the build made no world in $world" >&2; exit 1; }

mkdir -p "$play"
# The world's list and display files; newer ones from a fresh build replace older ones.
cp -u "$world"/* "$play"/
if [ ! -f "$play/PEOPLE.DAT" ]; then
    (cd "$play" && "$dmkinit")
fi

# The door configuration: BBS type, drop-file directory, board name, sysop, locked speed.
sysop="${USER:-Sysop}"
printf 'GAP\n%s\nFellgard Local\n%s\n0\n' "$play" "$sysop" > "$play/DOOR.CFG"

cd "$play"
exec "$dmk2" DOOR.CFG LOCAL
