#!/bin/sh
# What a run writes to stderr: by default the start line and warnings, none of the game's step
# by step lines; with --verbose those too. The log that scripts read holds them either way
# (the script's own expect-log lines).
# Usage: log-levels.sh CASEROLL WORK_DIR
set -eu
caseroll=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "log-levels: $*" >&2; exit 1; }
cat >"$work/script.txt" <<'TXT'
frames 120
expect-log ==ggtype==3
expect-log =========LanguageManager=========
TXT
for run in quiet verbose; do
    flag=; [ $run = verbose ] && flag=--verbose
    "$caseroll" --headless $flag --seed 7 --data-dir "$work/$run" --script "$work/script.txt" >/dev/null 2>"$work/$run.err" ||
        fail "the $run run failed: $(cat "$work/$run.err")"
    grep -qx "caseroll [0-9.]*: data $work/$run, assets .*/assets, video none (headless), audio none (headless)" "$work/$run.err" ||
        fail "the $run run has no start line: $(cat "$work/$run.err")"
done
for line in '==ggtype==3' '=========LanguageManager=========' 'audio is off: headless run'; do
    grep -qxF "$line" "$work/quiet.err" && fail "a default run shows \"$line\""
    grep -qxF "$line" "$work/verbose.err" || fail "a verbose run does not show \"$line\""
done
[ "$(wc -l <"$work/quiet.err")" -eq 1 ] || fail "a default run shows more than its start line: $(cat "$work/quiet.err")"
# A warning shows without --verbose: a script that cannot be opened.
"$caseroll" --headless --data-dir "$work/quiet" --script "$work/missing.txt" 2>"$work/missing.err" && fail "a missing script passed"
grep -q "cannot open the script $work/missing.txt" "$work/missing.err" || fail "the missing script is not named: $(cat "$work/missing.err")"
echo ok
