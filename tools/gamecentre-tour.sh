#!/bin/sh
# The pictures of tools/gamecentre-tour.txt, as docs/screenshots/gamecentre-*.png (run from the
# repository root after a build), in the domestic build with more games on. Adverts are off, so
# that no placeholder covers the menus.
set -eu
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
build/caseroll --headless --dev-host --ad-mode 0 --market CN --more-games --seed 3 --data-dir "$data" --window 1080x1920 \
    --script tools/gamecentre-tour.txt >/dev/null
