#!/bin/sh
# One game per data folder: while a game runs, a second game and an import on its folder are
# refused with the running one's process id (a read-only export still works); a game killed
# with -9 leaves a lock that the next one takes over, and that next start checks the whole
# settings file, which a clean start does not.
# Usage: one-game.sh CASEROLL WORK_DIR
set -eu
caseroll=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "one-game: $*" >&2; [ -z "${first:-}" ] || kill -9 "$first" 2>/dev/null || true; exit 1; }
data=$work/game

# The first game: a window on no display, idle until it is killed.
SDL_VIDEODRIVER=dummy "$caseroll" --data-dir "$data" >"$work/first.log" 2>&1 &
first=$!
i=0
until [ "$(cat "$data/caseroll.lock" 2>/dev/null)" = "$first" ] && [ -e "$data/settings.sqlite3-wal" ]; do
    i=$((i + 1)); [ $i -lt 600 ] || fail "the first game did not take the folder: $(cat "$work/first.log")"
    sleep 0.05
done

refused="another game is running on the data folder $data (process $first); close it first"
"$caseroll" --headless --frames 1 --data-dir "$data" >"$work/second.log" 2>&1 && fail "a second game ran beside the first"
grep -qF "caseroll: $refused" "$work/second.log" || fail "the second game does not name the first: $(cat "$work/second.log")"
"$caseroll" export "$work/save.json" --data-dir "$data" >/dev/null 2>"$work/err" || fail "export beside a game failed: $(cat "$work/err")"
"$caseroll" import "$work/save.json" --data-dir "$data" >/dev/null 2>"$work/err" && fail "an import ran beside a game"
grep -qF "caseroll import: $refused" "$work/err" || fail "the import does not name the game: $(cat "$work/err")"
ls "$data" | grep -q backup && fail "a refused import made a backup"

kill -9 "$first"
wait "$first" 2>/dev/null || true
first=
"$caseroll" --headless --frames 1 --data-dir "$data" >"$work/third.log" 2>&1 || fail "the lock of a killed game was not taken over: $(cat "$work/third.log")"
grep -qF "settings: checking the whole of $data/settings.sqlite3: the last run did not end cleanly" "$work/third.log" ||
    fail "no whole-file check after a kill: $(cat "$work/third.log")"
"$caseroll" --headless --frames 1 --data-dir "$data" >"$work/fourth.log" 2>&1 || fail "the fourth game failed"
grep -q "checking the whole" "$work/fourth.log" && fail "a clean start checked the whole file"
echo "one-game: ok"
