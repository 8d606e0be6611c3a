#!/bin/sh
# CPU share of one core that the game takes in a window with nothing happening: the case
# screen as it opens, under a virtual X display with no GPU (software drawing).
# Usage: bench/idle-cpu.sh [BINARY] [SECONDS]   (needs Xvfb: apt-get install xvfb)
set -eu
bin=${1:-build/caseroll}
seconds=${2:-30}
display=:${IDLE_DISPLAY:-71}
data=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null; rm -rf "$data"' EXIT
sleep 1
DISPLAY=$display XDG_STATE_HOME="$data/state" SDL_AUDIODRIVER=dummy "$bin" --data-dir "$data" >/dev/null 2>&1 &
game=$!
sleep 5 # start-up and the first second of the screen
ticks() { awk '{print $14 + $15}' /proc/$game/stat; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v a="$after" -v b="$before" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%.1f %% of one core over %d s\n", 100 * (a - b) / hz / s, s }'
