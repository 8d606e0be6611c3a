#!/bin/sh
# The odds panel of the first case in both builds, as docs/screenshots/odds-en.png and
# odds-cn.png (run from the repository root after a build).
set -eu
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for market in EN CN; do
    name=$(echo "$market" | tr 'A-Z' 'a-z')
    # The domestic build opens on its splash for 2.5 s: both start after it.
    printf '%s\n' 'wait 3' 'click @CasesSort.caseContent/**/0/../Picture' 'frames 2' \
        "screenshot docs/screenshots/odds-$name.png" > "$data/odds.txt"
    build/caseroll --headless --market "$market" --seed 3 --data-dir "$data/save-$name" --window 1080x1920 \
        --script "$data/odds.txt" >/dev/null
done
