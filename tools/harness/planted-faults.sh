#!/bin/sh
# Plants each fault of tools/harness/faults/ in a copy of the tree, builds the harness of that
# copy and runs the inject, crash and trading harnesses on it: each fault must be reported by
# at least one of them (exit 1), or this script fails. The tree itself passes the same runs in
# CTest (label harness).
#
#   tools/harness/planted-faults.sh [WORK]      (default /tmp/caseroll-faults)
set -eu
tree=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-/tmp/caseroll-faults}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
blind=0
for patch in "$tree"/tools/harness/faults/*.patch; do
    name=$(basename "$patch" .patch)
    copy=$work/$name
    rm -rf "$copy"
    mkdir -p "$copy"
    tar -C "$tree" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$copy" -xf -
    patch -s -d "$copy" -p1 <"$patch"
    cmake -S "$copy" -B "$copy/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$copy/configure.log"
    cmake --build "$copy/build" --target caseroll_harness >"$copy/build.log"
    h=$copy/build/tools/caseroll_harness
    reported=""
    for run in "inject --seed 1 --trials 200 --work $copy/inject" \
               "crash --seed 1 --trials 40 --work $copy/crash" \
               "monkey --seed 2 --events 2000 --jobs 4 --trade --data-dir $copy/trade"; do
        mode=${run%% *}
        # shellcheck disable=SC2086
        if $h $run >"$copy/$mode.out" 2>"$copy/$mode.err"; then
            echo "$name: $mode saw nothing: $(tail -n 1 "$copy/$mode.out")"
        else
            echo "$name: $mode reported it: $(tail -n 1 "$copy/$mode.out")"
            echo "    $(grep -m 1 -E 'torn|books|ledger|balance|row|key' "$copy/$mode.err" || true)"
            reported="$reported $mode"
        fi
    done
    [ -n "$reported" ] || blind=1
done
[ "$blind" = 0 ] || { echo "a planted fault went unreported"; exit 1; }
echo "every planted fault was reported"
