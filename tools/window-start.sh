# Sourced by the window picture scripts (tools/window-tour.sh, tools/ux-window.sh): plays
# $data/fill.txt into the data folder $data, starts Xvfb on $display and the game in a 540 x 960
# window with seed $seed, and defines $win (the window), X, Y, WIDTH, HEIGHT and `shot FILE`
# (a picture of the window into $out). The window is half the 1080 x 1920 canvas; points in the
# scripts are window pixels.
build/caseroll --headless --data-dir "$data" --script "$data/fill.txt" >/dev/null 2>&1
Xvfb "$display" -screen 0 1000x1100x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
sleep 1
SDL_AUDIODRIVER=dummy build/caseroll --window 540x960 --seed "$seed" --data-dir "$data" >/dev/null 2>&1 &
game=$!
trap 'kill $game $xvfb 2>/dev/null; rm -rf "$data"' EXIT
sleep 3
win=$(xdotool search --name caseroll | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1"; }
