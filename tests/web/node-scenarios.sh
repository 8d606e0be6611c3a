#!/bin/sh
# Runs every scenario script under tests/e2e/ against the web build under node (scripts/web
# node), with the options, seed and Steam stand-in that the desktop's scenario tests give it,
# four at a time, and says how many passed; a script that kills the game is skipped, and said
# to be. Exits 77 (skipped) when there is no web build.
# Usage: node-scenarios.sh SOURCE-ROOT STEAM-PORT-FILE STEAM-KEY WORK-FOLDER
set -u
root=$1 port_file=$2 key=$3 work=$4
if [ ! -f "$root/build-web/game/caseroll.js" ]; then
    echo "skipped: no web build in $root/build-web (scripts/web build makes it)"
    exit 77
fi
rm -rf "$work" && mkdir -p "$work/runs"
port=$(cat "$port_file")

for script in "$root"/tests/e2e/*.txt; do
    name=$(basename "$script" .txt)
    # A kill ends the game and starts it again in a forked process: the browser has none.
    if grep -Eq '^[[:space:]]*kill([[:space:]]|$)' "$script"; then
        echo "skipped under node: $name (its kill lines need a process to fork)" >&2
        continue
    fi
    options=$(sed -n 's/^# options: //p' "$script" | tr '\n' ' ')
    steam=$(sed -n 's/^# steam://p' "$script" | tr '\n' ' ')
    env="XDG_CONFIG_HOME=$work/runs/$name/config"
    grep -q '^# steam:' "$script" &&
        env="$env CASEROLL_STEAM_API_BASE=http://127.0.0.1:$port CASEROLL_STEAM_API_KEY=$key $steam"
    printf '%s|%s|%s|%s\n' "$name" "$script" "$options" "$env"
done >"$work/list"

# One line of the list: run it, keep its output, leave a mark when it passed.
cat >"$work/run-one.sh" <<'EOF'
IFS='|' read -r name script options env <<LINE
$1
LINE
data=$2/runs/$name
# Screenshots land beside the run's output.
mkdir -p "$data" && cd "$data" || exit 1
# shellcheck disable=SC2086 # options and variables are words
env -u CASEROLL_STEAM_API_KEY -u CASEROLL_STEAM_API_BASE SDL_AUDIODRIVER=dummy $env \
    "$3/scripts/web" node --headless --seed 7 --data-dir "$data/data" $options --script "$script" \
    >"$data/output" 2>&1 && touch "$data/passed"
EOF
tr '\n' '\0' <"$work/list" | xargs -0 -P 4 -I{} sh "$work/run-one.sh" {} "$work" "$root"

total=$(wc -l <"$work/list")
passed=$(find "$work/runs" -name passed | wc -l)
for run in "$work"/runs/*/; do
    [ -e "$run/passed" ] && continue
    echo "--- $(basename "$run") failed under node:"
    tail -5 "$run/output"
done
echo "web: $passed of $total scenario scripts pass under node"
# The key the runs were given reaches neither the build nor the site.
if grep -rlF "$key" "$root/build-web/game/caseroll.js" "$root/build-web/game/caseroll.wasm" "$root/build-web/site" 2>/dev/null; then
    echo "the Steam key is in a file of the web build"
    exit 1
fi
[ "$passed" -eq "$total" ]
