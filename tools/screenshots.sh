#!/bin/sh
# Remakes every picture under docs/screenshots/ (run from the repository root after a build).
# Each tour starts from an empty data folder; the window tours need Xvfb and xdotool.
set -eu
tmp=$(mktemp -d)
trap 'kill "$steam" 2>/dev/null || true; rm -rf "$tmp"' EXIT
steam=
headless() { # DATA-NAME SCRIPT OPTIONS...
    name=$1 script=$2
    shift 2
    build/caseroll --headless --data-dir "$tmp/$name" --script "$script" "$@" >"$tmp/$name.log" 2>&1 ||
        { cat "$tmp/$name.log"; exit 1; }
}
headless tour tools/tour.txt --seed 3 --window 1080x1920
headless ux tools/ux-tour.txt --seed 17 --window 1080x1920
headless overlay-en tools/overlay-en.txt --dev-host --dev-host-ads small
headless overlay-cn tools/overlay-cn.txt --dev-host --dev-host-ads small --market CN
headless modes tools/modes-tour.txt --seed 3 --dev-host --window 1080x1920
headless native tools/native-tour.txt --dev-host --market CN --seed 3 --window 1080x1920
build/tests/caseroll_steam_server "$tmp/steam.port" & steam=$!
while [ ! -s "$tmp/steam.port" ]; do sleep 0.1; done
CASEROLL_STEAM_API_KEY=0123456789ABCDEF0123456789ABCDEF \
CASEROLL_STEAM_API_BASE="http://127.0.0.1:$(cat "$tmp/steam.port")" XDG_CONFIG_HOME="$tmp/config" \
    headless profile tools/profile-tour.txt --seed 3 --window 1080x1920
sh tools/cn-tour.sh 2>"$tmp/cn.log" || { cat "$tmp/cn.log"; exit 1; }
sh tools/gamecentre-tour.sh 2>"$tmp/gamecentre.log" || { cat "$tmp/gamecentre.log"; exit 1; }
sh tools/odds-tour.sh >/dev/null 2>&1
sh tools/journal-tour.sh >/dev/null
sh tools/window-tour.sh
sh tools/ux-window.sh
