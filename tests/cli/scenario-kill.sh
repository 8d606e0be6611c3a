#!/bin/sh
# A scenario's kill ends a real game process by SIGKILL at the commit it names and starts the
# game again on the same data folder: the next game checks the whole settings file, finds what
# the commit left, writes its own log (a line of the killed game is not in it) and screenshots
# from both games land. A killed part that fails its expectations, and a kill no commit meets,
# fail the script with the line.
# Usage: scenario-kill.sh CASEROLL WORK_DIR
set -eu
caseroll=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "scenario-kill: $*" >&2; exit 1; }

# run NAME EXPECTED-STATUS: runs $work/NAME.txt on a fresh folder, output in $work/NAME.log.
run() {
    rm -rf "$work/$1"
    status=0
    (cd "$work" && "$caseroll" --headless --seed 3 --data-dir "$work/$1" --script "$work/$1.txt") \
        >"$work/$1.log" 2>&1 || status=$?
    [ "$status" = "$2" ] || fail "$1 ended with $status, not $2: $(cat "$work/$1.log")"
}
said() { grep -qF "$2" "$work/$1.log" || fail "$1 does not say \"$2\": $(cat "$work/$1.log")"; }

cat >"$work/kills.txt" <<'SCRIPT'
setting Balance float 2
frames 1
screenshot first.png
kill before-commit
setting Balance float 3
frames 1
expect-log checking the whole of
expect-setting Balance 2
screenshot second.png
kill after-commit
setting Balance float 4
frames 1
expect-setting Balance 4
expect-log scenario: started again on
SCRIPT
run kills 0
[ "$(grep -c "checking the whole of $work/kills/settings.sqlite3: the last run did not end cleanly" "$work/kills.log")" = 2 ] ||
    fail "not every start after a kill checked the whole file: $(cat "$work/kills.log")"
[ -s "$work/first.png" ] && [ -s "$work/second.png" ] || fail "a screenshot of a killed game is missing"

# The log after a kill is the new game's: the first game's screenshot line is not in it.
cat >"$work/new-log.txt" <<'SCRIPT'
screenshot first.png
expect-log screenshot: first.png
kill after-commit
setting Balance float 5
frames 1
expect-log screenshot: first.png
SCRIPT
run new-log 1
said new-log "new-log.txt:6: expect-log screenshot: first.png"

# A killed part's failure is the script's, with its line, and the game is not started again.
cat >"$work/fails-first.txt" <<'SCRIPT'
expect-setting Balance 9
kill after-commit
setting Balance float 5
frames 1
SCRIPT
run fails-first 1
said fails-first "fails-first.txt:1: expect-setting Balance 9"
[ "$(grep -c "^caseroll .*: data" "$work/fails-first.log")" = 1 ] || fail "a failed part was started again"

cat >"$work/unmet.txt" <<'SCRIPT'
frames 1
kill before-commit
frames 2
SCRIPT
run unmet 1
said unmet "unmet.txt:2: kill"
said unmet "no commit came before the script ended"
echo "scenario-kill: ok"
