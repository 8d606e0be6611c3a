#!/bin/sh
# Habits every command keeps: --help and -h on standard output with exit 0 and no file touched;
# a failed write to standard output fails the run; - is standard output for export and standard
# input for import; a symbolic link, a device or a folder is never written over; odds draws its
# progress only on a terminal; the README quotes `caseroll --help` as it stands.
# Usage: command-line.sh CASEROLL PLAY_SCRIPT README WORK_DIR
set -eu
caseroll=$1 play=$2 readme=$3 work=$4
rm -rf "$work" && mkdir -p "$work/here"
fail() { echo "command-line: $*" >&2; exit 1; }

"$caseroll" --headless --seed 7 --data-dir "$work/game" --script "$play" >/dev/null 2>&1 || fail "the play script failed"
cp "$work/game/settings.sqlite3" "$work/settings.before"
listed=$(ls "$work/game")
game="--data-dir $work/game"

# Help: every command, both spellings, from an empty folder that stays empty.
cd "$work/here"
for command in "" odds battle extract-texts export import journal; do
    case $command in odds | battle | extract-texts) data= ;; *) data=$game ;; esac
    for help in --help -h; do
        "$caseroll" $command $help $data >"$work/out" 2>"$work/err" || fail "caseroll $command $help exits $?"
        head -n 1 "$work/out" | grep -q "^usage: caseroll $command" || fail "caseroll $command $help: $(head -n 1 "$work/out")"
        [ ! -s "$work/err" ] || fail "caseroll $command $help wrote to standard error: $(cat "$work/err")"
        [ -z "$(ls -A)" ] || fail "caseroll $command $help left $(ls -A)"
    done
done
cmp -s "$work/game/settings.sqlite3" "$work/settings.before" || fail "a --help changed the saved game"
[ "$(ls "$work/game")" = "$listed" ] || fail "a --help made $(ls "$work/game") of $listed"

# A full disk behind standard output fails the run.
for run in "--help" "journal --csv $game" "journal $game" "export - $game" "odds --json --openings 3 --jobs 1 --seed 1" "battle --json --seed 1" "extract-texts --help"; do
    if "$caseroll" $run >/dev/full 2>"$work/err"; then fail "caseroll $run > /dev/full exits 0"; fi
    grep -q "cannot write to standard output" "$work/err" || fail "caseroll $run > /dev/full: $(cat "$work/err")"
done
[ -z "$(ls -A)" ] || fail "a run on /dev/full left $(ls -A)"

# - is standard output and standard input; the save alone goes to standard output.
"$caseroll" export - $game >"$work/piped.json" 2>"$work/err" || fail "export - failed"
"$caseroll" export "$work/file.json" $game >/dev/null || fail "export to a file failed"
cmp -s "$work/piped.json" "$work/file.json" || fail "export - differs from the file"
grep -q "^data folder: $work/game" "$work/err" || fail "export - does not say on standard error where the data folder is"
"$caseroll" import - --data-dir "$work/other" <"$work/piped.json" >/dev/null || fail "import - failed"
"$caseroll" export --data-dir="$work/other" -- - >"$work/again.json" 2>/dev/null || fail "export -- - failed"
cmp -s "$work/piped.json" "$work/again.json" || fail "import - did not bring the state over"
[ -z "$(ls -A)" ] || fail "- was taken for a file name: $(ls -A)"

# Targets that a write would replace are refused, and stay as they were: a symbolic link, a
# device (a node of our own where we may make one, so that a fault cannot take /dev/null) and a
# folder.
echo "keep me" >"$work/target"
ln -s "$work/target" "$work/link"
device=/dev/null
if mknod "$work/null" c 1 3 2>/dev/null; then device=$work/null; fi
mkdir "$work/folder"
for target in "$work/link:a symbolic link" "$device:a device" "$work/folder:a folder"; do
    path=${target%%:*} what=${target#*:}
    for run in "export $path $game" "extract-texts --out $path"; do
        if "$caseroll" $run >/dev/null 2>"$work/err"; then fail "caseroll $run exits 0"; fi
        grep -q "will not write $path: it is $what, not a regular file" "$work/err" || fail "caseroll $run: $(cat "$work/err")"
    done
done
[ -L "$work/link" ] && [ "$(cat "$work/target")" = "keep me" ] || fail "the link or the file it points to changed"
[ -c "$device" ] || fail "$device is no longer a device"
[ -z "$(ls -A "$work/folder")" ] || fail "something was written into the folder"

# Progress is for a terminal: none in a file.
"$caseroll" odds --openings 3 --jobs 1 --seed 1 >/dev/null 2>"$work/err" || fail "odds failed: $(cat "$work/err")"
if grep -q "$(printf '\r')" "$work/err"; then fail "odds wrote a carriage return into a file"; fi
grep -q "^odds: 3 openings of each of 1 cases, seed 1$" "$work/err" || fail "odds: $(cat "$work/err")"

# The README's command-line block is `caseroll --help`, word for word.
awk '/^## The game from the command line$/ { section = 1 } section && /^```$/ { if (inside) exit; inside = 1; next } inside' \
    "$readme" >"$work/readme-usage"
"$caseroll" --help >"$work/usage"
diff -u "$work/readme-usage" "$work/usage" >"$work/usage.diff" || fail "the README's usage differs from caseroll --help: $(cat "$work/usage.diff")"
echo "command-line: ok"
