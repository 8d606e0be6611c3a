#!/bin/sh
# Pictures of the luck journal after a number of real openings, in both builds:
# docs/screenshots/journal-en.png and journal-cn.png (run from the repository root, after a
# build). The openings keep every other drop, leave the rest and sell some of the kept ones.
# Usage: tools/journal-tour.sh [OPENINGS]
set -eu
openings=${1:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$work/journal.txt
{
    echo "setting FastRoll int 1"
    for c in 0 1 2 3 4 5 6 7; do echo "setting key$c int $openings"; done
    echo "frames 2"
    kept=0
    i=0
    while [ "$i" -lt "$openings" ]; do
        echo "click @CasesSort.caseContent/**/$((i % 8))"
        echo "wait-visible @CasesSort.dropedWeaponPanel 12"
        echo "frames 100"
        if [ $((i % 2)) = 0 ]; then
            echo "press CasesSort.ApplyButton"
            kept=$((kept + 1))
        else
            echo "click @CasesSort.dropedWeaponPanel/**/Leave"
        fi
        echo "frames 2"
        # Now and then the oldest kept weapon still held is sold.
        if [ $((i % 6)) = 4 ]; then
            echo "press Navigation.InventoryPanel"
            echo "frames 2"
            echo "click @Inventory.inventorySlots/**/\${InvId$((i / 6))}"
            echo "press CasesSort.SellThisItem"
            echo "frames 2"
            echo "press Navigation.MainPanel"
            echo "frames 2"
        fi
        i=$((i + 1))
    done
    echo "press Navigation.ProfilePanel"
    echo "frames 2"
    echo "click **/OpenJournal"
    echo "frames 2"
    echo "screenshot \${SHOT}"
} >"$script"
for market in EN CN; do
    name=$(echo "$market" | tr 'A-Z' 'a-z')
    # The domestic build opens on its splash for 2.5 s: the openings start after it.
    { [ "$market" = CN ] && echo "wait 3"; sed "s|\${SHOT}|docs/screenshots/journal-$name.png|" "$script"; } >"$work/$name.txt"
    build/caseroll --headless --seed 3 --market "$market" --data-dir "$work/data-$name" \
        --window 1080x1920 --script "$work/$name.txt" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
    echo "docs/screenshots/journal-$name.png"
done
