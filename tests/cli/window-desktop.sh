#!/bin/sh
# The window on a 1366x768 screen with a window manager: it opens inside the screen in the
# phone's shape, F11 and Alt+Enter switch full screen (the window manager's
# _NET_WM_STATE_FULLSCREEN), the size and full screen come back on the next run, --window still
# wins; with no display the game fails with a clear line; without a sound device one line says so.
# Usage: window-desktop.sh CASEROLL WORK_DIR   (CASEROLL_TEST_DISPLAY: the first X display number to try)
set -eu
caseroll=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "window-desktop: $*" >&2; exit 1; }

if env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy "$caseroll" --frames 5 \
    --data-dir "$work/none" >/dev/null 2>"$work/none.err"; then
    fail "with no display the game ran"
else
    [ $? -eq 1 ] || fail "with no display the game did not exit 1"
fi
grep -q "^caseroll: cannot open a display: " "$work/none.err" || fail "no clear line without a display: $(cat "$work/none.err")"

command -v evilwm >/dev/null || fail "evilwm is not installed (scripts/setup installs it)"
[ -n "${INSIDE_XVFB:-}" ] || exec env INSIDE_XVFB=1 xvfb-run -a -n "${CASEROLL_TEST_DISPLAY:-99}" \
    -s "-screen 0 1366x768x24 -nolisten tcp" sh "$0" "$@"

wm=
game=
trap 'kill $game $wm 2>/dev/null || true' EXIT
# Up to thirty seconds (a loaded machine) for CONDITION, a shell command, to hold.
await() {
    i=0
    until eval "$1"; do i=$((i + 1)); [ $i -lt 300 ] || return 1; sleep 0.1; done
}
# The window manager, started again while it has exited: on a loaded machine the server may not
# take connections yet when the first one tries.
wm_up() {
    kill -0 "$wm" 2>/dev/null || { evilwm -fn fixed >/dev/null 2>>"$work/wm.log" & wm=$!; }
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
await wm_up || fail "the window manager did not start: $(tail -3 "$work/wm.log")"

runs=0
start() { # OPTIONS...: starts the game, sets $game and $win
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" XDG_STATE_HOME="$work/state" SDL_AUDIODRIVER=dummy \
        "$caseroll" --data-dir "$work/data" "$@" >/dev/null 2>>"$work/log" &
    game=$!
    runs=$((runs + 1))
    # The start line comes after the first frame is shown, when SDL has made its last window
    # (making a renderer may make the window again).
    await '[ "$(grep -c "^caseroll [0-9.]*: data $work/data, assets .*, video x11, audio dummy\$" "$work/log")" -eq $runs ]' ||
        fail "no start line: $(cat "$work/log")"
    await 'win=$(xdotool search --onlyvisible --name "^caseroll\$" 2>/dev/null | head -n 1); [ -n "$win" ]' ||
        fail "no window: $(cat "$work/log")"
}
stop() { kill "$game"; wait "$game" || fail "the game did not close cleanly: $(tail -n 3 "$work/log")"; game=; }
geometry() { # x y width height of the window's inside
    xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}'
}
full() { xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
key() { xdotool mousemove --window "$win" 100 100 key "$1"; }

tall() { set -- $(geometry); [ "$4" -gt 700 ]; }
start
await tall || fail "the window is small: $(geometry)"
set -- $(geometry)
[ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le 1366 ] && [ $(($2 + $4)) -le 768 ] || fail "the window is off the screen: $*"
[ $(($3 * 16 / 9 - $4)) -ge -2 ] && [ $(($3 * 16 / 9 - $4)) -le 2 ] || fail "the window is not phone-shaped: $*"

xdotool windowsize "$win" 360 640
await '[ "$(geometry | cut -d" " -f3-)" = "360 640" ]' || fail "the window was not resized: $(geometry)"
key F11
await full || fail "F11 did not switch to full screen"
await '[ "$(geometry)" = "0 0 1366 768" ]' || fail "full screen does not cover the screen: $(geometry)"
key F11
await '! full' || fail "F11 did not leave full screen"
await '[ "$(geometry | cut -d" " -f3-)" = "360 640" ]' || fail "leaving full screen did not restore the size: $(geometry)"
key alt+Return
await full || fail "Alt+Enter did not switch to full screen"
stop
grep -qx "fullscreen 1" "$work/state/caseroll/window" || fail "full screen was not kept: $(cat "$work/state/caseroll/window")"

start
await full || fail "the next run did not open in full screen"
key F11
await '[ "$(geometry | cut -d" " -f3-)" = "360 640" ]' || fail "the next run did not keep the size: $(geometry)"
stop

start --window 300x533
await '[ "$(geometry | cut -d" " -f3-)" = "300 533" ]' || fail "--window did not win: $(geometry)"
full && fail "--window opened in full screen"
stop
grep -qx "width 360" "$work/state/caseroll/window" || fail "a --window run changed what is kept: $(cat "$work/state/caseroll/window")"

# The sound device as the machine has it: without one, one line says so, not the sound
# library's own messages.
env -u SDL_AUDIODRIVER ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" XDG_STATE_HOME="$work/state" "$caseroll" --frames 5 --data-dir "$work/data" >/dev/null 2>"$work/sound.err" ||
    fail "the run with the machine's sound failed: $(cat "$work/sound.err")"
grep -q "^ALSA" "$work/sound.err" && fail "the sound library writes to stderr: $(cat "$work/sound.err")"
[ "$(grep -c audio "$work/sound.err")" -le 2 ] || fail "more than one line about the sound: $(cat "$work/sound.err")"
echo ok
