#!/bin/sh
# The commands that only read a game (journal, export) change nothing: on a damaged or a
# missing settings file they fail with the reason and exit 1, and the folder stays byte for
# byte as it was; on a good one they make no file beside it.
# Usage: read-only.sh CASEROLL WORK_DIR
set -eu
caseroll=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "read-only: $*" >&2; exit 1; }
snapshot() { (cd "$1" && for f in $(ls -A); do echo "$f $(cksum <"$f")"; done); }

"$caseroll" --headless --frames 2 --data-dir "$work/good" >/dev/null 2>&1 || fail "the game failed"
before=$(snapshot "$work/good")
"$caseroll" journal --data-dir "$work/good" >/dev/null || fail "journal failed"
"$caseroll" export "$work/good.json" --data-dir "$work/good" >/dev/null || fail "export failed"
[ "$(snapshot "$work/good")" = "$before" ] || fail "reading a good game changed its folder: $(snapshot "$work/good")"

mkdir "$work/damaged"
head -c 8192 /dev/urandom >"$work/damaged/settings.sqlite3"
cp "$work/damaged/settings.sqlite3" "$work/damaged.copy"
for run in "journal" "journal --csv" "export $work/out.json"; do
    status=0
    "$caseroll" $run --data-dir "$work/damaged" >/dev/null 2>"$work/err" || status=$?
    [ $status = 1 ] || fail "$run on a damaged file exited $status"
    grep -q "is not a valid settings database" "$work/err" || fail "$run gives no reason: $(cat "$work/err")"
    cmp -s "$work/damaged/settings.sqlite3" "$work/damaged.copy" || fail "$run changed the damaged file"
    [ "$(ls -A "$work/damaged")" = settings.sqlite3 ] || fail "$run left files: $(ls -A "$work/damaged")"
    [ ! -e "$work/out.json" ] || fail "$run wrote an export of a damaged file"
done

for run in "journal" "export $work/out.json"; do
    status=0
    "$caseroll" $run --data-dir "$work/none" >/dev/null 2>"$work/err" || status=$?
    [ $status = 1 ] || fail "$run on a missing game exited $status"
    grep -q "no saved game here" "$work/err" || fail "$run gives no reason for a missing game: $(cat "$work/err")"
    [ ! -e "$work/none" ] || fail "$run made the data folder"
done
echo "read-only: ok"
