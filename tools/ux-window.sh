#!/bin/sh
# Pictures of the opening and the feedback in the real window, under Xvfb, driven by xdotool
# (run from the repository root after a build). Writes docs/screenshots/window-ux-*.png.
# The roll's stop depends a little on the frame times: seed 170 (UX_SEED) rolls gold from the
# first case in the window as headless; should it not, the script opens the case again until
# a gold drop comes, telling one from the card's aura.
set -eu
display=${UX_DISPLAY:-:57}
out=${UX_OUT:-docs/screenshots}
data=$(mktemp -d)
# Five weapons, one of each rarity but gold, which the roll brings.
cat > "$data/fill.txt" <<'FILL'
setting InvId0 string 0-0-1
setting InvId1 string 1-1-0
setting InvId2 string 2-2-1
setting InvId3 string 1-3-0
setting InvId4 string 4-0-2
setting inv_count int 5
setting key0 int 60
frames 1
FILL
seed="${UX_SEED:-170}"
. tools/window-start.sh
at() { xdotool mousemove --window "$win" "$1" "$2"; }

shot window-ux-active-tab.png
at 448 278; sleep 0.6; shot window-ux-hover.png           # the second case's OPEN
at 448 152; sleep 0.3; xdotool mousedown 1; sleep 0.4
shot window-ux-pressed.png                                 # the first case's OPEN, held
xdotool mouseup 1; sleep 1.5; shot window-ux-roll.png
gold() {
    # The aura beside the card: golden, with green about as strong as red.
    px=$(import -window root -crop "1x1+$((X + 35))+$((Y + 612))" +repage -format '%[fx:int(255*r)] %[fx:int(255*g)]' info:)
    set -- $px
    [ "$1" -gt 90 ] && [ "$2" -gt $(($1 * 7 / 10)) ]
}
tries=0
sleep 9.5
until gold; do
    tries=$((tries + 1))
    [ $tries -lt 40 ] || { echo "no gold drop in 40 openings" >&2; exit 1; }
    at 373 778; xdotool click 1; sleep 1                   # LEAVE
    at 448 152; xdotool click 1; sleep 11                  # OPEN again
done
shot window-ux-gold-reveal.png                             # no advert covers the card
at 167 778; xdotool click 1; sleep 0.6
shot window-ux-kept.png                                    # kept: the held interstitial is asked for, not drawn
sleep 3
at 367 861; xdotool click 1; sleep 1.2                     # the inventory tab
shot window-ux-rarity.png
at 295 165; xdotool click 1; sleep 0.5                     # the Pink filter
shot window-ux-rarity-filter.png
