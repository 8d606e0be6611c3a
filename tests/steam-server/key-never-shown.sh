#!/bin/sh
# A run with the Steam Web API key in the configuration file: the key reaches the stand-in
# server (the lookup succeeds), yet no output line, verbose ones included, and no file the game
# writes holds it.
# usage: key-never-shown.sh CASEROLL PORT_FILE KEY SCRIPT WORK_DIR
set -eu
game=$1 port=$(cat "$2") key=$3 script=$4 work=$5
rm -rf "$work"
mkdir -p "$work/config/caseroll"
printf '[steam]\napi_key = "%s"\n' "$key" >"$work/config/caseroll/config.toml"
env -u CASEROLL_STEAM_API_KEY XDG_CONFIG_HOME="$work/config" CASEROLL_STEAM_API_BASE="http://127.0.0.1:$port" \
    "$game" --headless --verbose --data-dir "$work/data" --script "$script" >"$work/out.txt" 2>&1 ||
    { cat "$work/out.txt"; exit 1; }
grep -q 'key=\*\*\*' "$work/out.txt" || { echo "the request was not logged masked"; exit 1; }
if grep -r -a -l "$key" "$work/out.txt" "$work/data"; then
    echo "the key was printed or stored"
    exit 1
fi
