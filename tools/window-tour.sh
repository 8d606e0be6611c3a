#!/bin/sh
# Pictures of every panel in the real window, under Xvfb, driven by xdotool as a player would
# (run from the repository root after a build). Writes docs/screenshots/window-*.png; the
# opening and the feedback have their own script, tools/ux-window.sh.
set -eu
display=${TOUR_DISPLAY:-:58}
out=${TOUR_OUT:-docs/screenshots}
data=$(mktemp -d)
cat > "$data/fill.txt" <<'FILL'
setting InvId0 string 0-0-1
setting InvId1 string 1-1-0
setting InvId2 string 2-2-1
setting InvId3 string 1-3-0
setting InvId4 string 4-0-2
setting inv_count int 5
frames 1
FILL
seed=5
. tools/window-start.sh
tap() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "${3:-1.2}"; }
away() { xdotool mousemove --window "$win" 270 620; sleep 0.3; }

away; shot window-cases.png
tap 204 861; away; shot window-store.png                   # the store tab
tap 335 861; away; shot window-inventory.png               # the inventory tab
tap 76 258; away; shot window-sell.png                     # the first weapon: its sell panel
xdotool key --window "$win" Escape; sleep 0.8
shot window-quit.png                                       # the back key: the quit dialog
tap 374 485                                                # STAY
tap 366 682                                                # KEEP IT closes the sell panel
tap 468 861; away; shot window-profile.png                 # the profile tab
tap 270 782 0.8; shot window-clear-saves.png               # CLEAR SAVES asks first
