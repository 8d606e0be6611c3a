#!/bin/sh
# caseroll export and import from the command line: a played game moves to an empty data
# folder and back out unchanged; a bad file is refused with its reason and changes nothing;
# without --data-dir both use the default data folder and say where it is.
# Usage: save-transfer.sh CASEROLL PLAY_SCRIPT WORK_DIR
set -eu
caseroll=$1 play=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "save-transfer: $*" >&2; exit 1; }

"$caseroll" --headless --seed 7 --data-dir "$work/old" --script "$play" >/dev/null 2>&1 || fail "the play script failed"
"$caseroll" export "$work/save.json" --data-dir "$work/old" >"$work/out" || fail "export failed"
grep -qx "data folder: $work/old" "$work/out" || fail "export does not say where the data folder is"
grep -q '"InvId0": "e-e-e"' "$work/save.json" || fail "the export lacks the sold entry"

"$caseroll" import "$work/save.json" --data-dir "$work/new" >"$work/out" || fail "import failed"
grep -qx "data folder: $work/new" "$work/out" || fail "import does not say where the data folder is"
ls "$work/new" | grep -q '^settings.sqlite3.backup-' || fail "no backup beside the settings file"
"$caseroll" export "$work/again.json" --data-dir "$work/new" >/dev/null || fail "second export failed"
cmp "$work/save.json" "$work/again.json" || fail "the imported state differs from the exported one"

sed 's/"key0": [0-9]*/"key0": "many"/' "$work/save.json" >"$work/bad.json"
if "$caseroll" import "$work/bad.json" --data-dir "$work/new" >/dev/null 2>"$work/err"; then fail "a bad file was imported"; fi
grep -q "$work/bad.json is refused, nothing changed: /settings/key0: expected a whole number" "$work/err" ||
    fail "the refusal does not say why: $(cat "$work/err")"
[ "$(ls "$work/new" | grep -c '^settings.sqlite3.backup-')" = 1 ] || fail "a refused import made a backup"
"$caseroll" export "$work/after.json" --data-dir "$work/new" >/dev/null
cmp "$work/save.json" "$work/after.json" || fail "a refused import changed the state"

XDG_DATA_HOME="$work/xdg" "$caseroll" import "$work/save.json" >"$work/out" || fail "import into the default folder failed"
grep -qx "data folder: $work/xdg/caseroll" "$work/out" || fail "import does not name the default data folder"
XDG_DATA_HOME="$work/xdg" "$caseroll" export "$work/xdg.json" >/dev/null
cmp "$work/save.json" "$work/xdg.json" || fail "the default folder's state differs"
echo "save-transfer: ok"
