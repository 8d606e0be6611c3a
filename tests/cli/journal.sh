#!/bin/sh
# caseroll journal on a game played by a scenario script: the figures and the rows, and the
# rows as CSV with a header and nothing else on standard output; a journal it cannot read fails.
# Usage: journal.sh CASEROLL PLAY_SCRIPT WORK_DIR
set -eu
caseroll=$1 play=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "journal: $*" >&2; exit 1; }

"$caseroll" journal --data-dir "$work/none" >/dev/null 2>"$work/err" && fail "a folder without a game printed a journal"
grep -q "no saved game here" "$work/err" || fail "no reason for the missing game: $(cat "$work/err")"

"$caseroll" --headless --seed 7 --data-dir "$work/game" --script "$play" >/dev/null 2>&1 || fail "the play script failed"
"$caseroll" journal --data-dir "$work/game" >"$work/out" 2>"$work/err" || fail "journal failed"
[ -s "$work/err" ] && fail "journal said on its error stream: $(cat "$work/err")"
grep -qx "data folder: $work/game" "$work/out" || fail "no data folder line"
grep -qx "openings: 1" "$work/out" || fail "not one opening: $(cat "$work/out")"
grep -qx "keys spent: 1" "$work/out" || fail "not one key spent"
grep -qx "openings since the last gold: never" "$work/out" || fail "a gold the game never dropped"
grep -q "^  1  .*  sold (entry 0)$" "$work/out" || fail "the sold row is missing: $(cat "$work/out")"
grep -Eq '^  1  .*\((Blue|Purple|Pink|Red|Gold), (Mint|Clean|Scuffed|Weathered|Battered) 0\.[0-9]{3}( Tallied)?\) ' "$work/out" ||
    fail "the row has no condition and wear: $(cat "$work/out")"
# The one sale earned the row's price; no key was bought and no video watched.
price=$(sed -n 's/^  1  .*) \([0-9.]* \$\)  balance.*/\1/p' "$work/out")
grep -qxF "earned from sales: $price" "$work/out" || fail "the sale did not earn $price: $(cat "$work/out")"
grep -qxF "spent on keys: 0.00 $" "$work/out" || fail "keys spent money"
grep -qxF "earned from rewards: 0.00 $" "$work/out" || fail "rewards from no claim"
grep -qxF "net: $price" "$work/out" || fail "the net is not the sale"

"$caseroll" journal --csv --data-dir "$work/game" >"$work/rows.csv" 2>"$work/err" || fail "journal --csv failed"
[ "$(head -n 1 "$work/rows.csv")" = "number,time,case,item,weapon,rarity,price,balance,fate,entry,wear,tallied,kind,coins,given" ] || fail "no CSV header"
[ "$(wc -l <"$work/rows.csv")" = 2 ] || fail "not one CSV row: $(cat "$work/rows.csv")"
grep -q '^1,[0-9-]* [0-9:]*,0,0-[0-9]*-[0-9]*,[^,]*,[A-Za-z]*,[0-9.]*,[0-9.]*,sold,0,0\.[0-9]\{4\},\(yes\|no\),opening,,$' "$work/rows.csv" || fail "the row reads $(tail -n 1 "$work/rows.csv")"
grep -qx "data folder: $work/game" "$work/err" || fail "the CSV run does not say where the data folder is"

# A journal of a layout this game does not read is an error, not a journal without openings.
python3 -c "import sqlite3, sys; db = sqlite3.connect(sys.argv[1]); db.execute('UPDATE journal_schema SET version = 4'); db.commit()" \
    "$work/game/settings.sqlite3"
for form in "" --csv; do
    "$caseroll" journal $form --data-dir "$work/game" >"$work/out" 2>"$work/err" && fail "an unreadable journal printed figures: $(cat "$work/out")"
    grep -q "cannot be read: its journal has the layout version 4" "$work/err" || fail "no reason for the unreadable journal: $(cat "$work/err")"
    grep -q "^openings\|^number" "$work/out" && fail "figures printed for an unreadable journal"
done
echo "journal: ok"
