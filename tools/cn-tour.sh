#!/bin/sh
# The pictures of tools/tour.txt in the domestic build, as docs/screenshots/cn-*.png (run from
# the repository root after a build).
set -eu
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# The domestic build opens on its splash for 2.5 s: one picture of it, then the tour.
{ echo 'frames 2'; echo 'screenshot docs/screenshots/cn-splash.png'; echo 'wait 3'; sed 's#docs/screenshots/#docs/screenshots/cn-#' tools/tour.txt; } > "$data/tour.txt"
build/caseroll --headless --market CN --seed 3 --data-dir "$data/save" --window 1080x1920 --script "$data/tour.txt" >/dev/null
