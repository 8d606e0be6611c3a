#!/bin/sh
# Fails when an include runs against the layers: nothing under game/ reaches into menus/,
# nothing under platform/ reaches outside platform/, and the engine's core does not reach
# into the scene manager built on it. Usage: check-includes.sh ROOT,
# where ROOT holds the src/ folder to check.
set -u
src="$1/src"
directive='[[:space:]]*#[[:space:]]*include[[:space:]]*'
include="^$directive"
status=0

report() { # what, hits
    [ -z "$2" ] && return
    echo "$1:"
    echo "$2"
    status=1
}

report "game/ includes menus/" \
    "$(grep -rnE "$include[\"<](\.\./)?menus/" "$src/game" --include='*.h' --include='*.cpp')"
# Quoted includes name a file below src/; angle brackets may name one too.
report "platform/ includes from outside platform/" \
    "$(grep -rnE "$include\"" "$src/platform" --include='*.h' --include='*.cpp' | grep -vE ":[0-9]+:$directive\"platform/"
       grep -rnE "$include<(app|game|menus|services|channel|localisation)/" "$src/platform" --include='*.h' --include='*.cpp')"
report "platform/core/ includes platform/scene/" \
    "$(grep -rnE "$include[\"<]platform/scene/" "$src/platform/core" --include='*.h' --include='*.cpp')"
exit $status
