#!/bin/sh
# caseroll battle: a setup outside the limits or a case the catalogue lacks is refused with exit
# 2 and the reason; one seed gives the same battle twice; the JSON has a seat per bot and the
# player, and a winner among them.
# Usage: battle.sh CASEROLL WORK_DIR
set -eu
caseroll=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "battle: $*" >&2; exit 1; }

while IFS='|' read -r args said; do
    if "$caseroll" battle $args >/dev/null 2>"$work/err"; then fail "battle $args exits 0"; else status=$?; fi
    [ $status -eq 2 ] || fail "battle $args exits $status"
    grep -qF "caseroll battle: $said" "$work/err" || fail "battle $args: $(head -n 1 "$work/err")"
done <<'ROWS'
--case 99|no case 99 (the catalogue has 8)
--bots 0|--bots expects a number of bots from 1 to 3, got "0"
--bots 4|--bots expects a number of bots from 1 to 3, got "4"
--rounds 6|--rounds expects a number of rounds from 1 to 5, got "6"
--mode middle|--mode expects high or low, got "middle"
--seed -1|--seed expects a whole number from 0 to 18446744073709551615, got "-1"
extra|unexpected argument extra
ROWS

"$caseroll" battle --json --case 2 --bots 2 --rounds 3 --mode low --seed 11 >"$work/one.json" || fail "battle --json failed"
"$caseroll" battle --json --case 2 --bots 2 --rounds 3 --mode low --seed 11 >"$work/two.json" || fail "battle --json failed"
cmp -s "$work/one.json" "$work/two.json" || fail "one seed gave two battles"
[ "$(grep -c '"seat":' "$work/one.json")" -eq 3 ] || fail "not three seats: $(cat "$work/one.json")"
[ "$(grep -c '"item": "2-' "$work/one.json")" -eq 9 ] || fail "not nine drops of case 2: $(cat "$work/one.json")"
grep -q '^  "winner": [0-2]$' "$work/one.json" || fail "no winner among the seats: $(cat "$work/one.json")"
"$caseroll" battle --case 2 --bots 2 --rounds 3 --mode low --seed 11 >"$work/table" || fail "battle failed"
grep -q '^seat 0 (player)' "$work/table" || fail "no player's seat: $(cat "$work/table")"
echo "battle: ok"
