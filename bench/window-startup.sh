#!/bin/sh
# Windowed start-up: seconds from the start of the process to its first frame on screen (the
# first SDL_RenderPresent, caught by bench/first-frame.c), under a virtual X display with no
# GPU. Prints each of RUNS runs and the lowest. Usage: bench/window-startup.sh [BINARY] [RUNS]
set -eu
bin=${1:-build/caseroll}
runs=${2:-9}
display=:${STARTUP_DISPLAY:-72}
here=$(dirname "$0")
dir=$(mktemp -d)
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$dir"' EXIT
cc -shared -fPIC -O2 -o "$dir/first-frame.so" "$here/first-frame.c" -ldl
sleep 1
for i in $(seq "$runs"); do
    rm -rf "$dir/data"
    DISPLAY=$display XDG_STATE_HOME="$dir/state" SDL_AUDIODRIVER=dummy LD_PRELOAD="$dir/first-frame.so" \
        "$bin" --data-dir "$dir/data" 2>&1 >/dev/null | grep '^first frame'
done | sort -k3 -n | tee "$dir/times" >&2
echo "lowest: $(head -1 "$dir/times")"
