#!/bin/sh
# Renders the game's logo (assets/sprites/ui/logo.svg) into the PNG icons of the hicolor theme
# under dist/icons/ (installed as they lie there), for desktops that do not draw SVG icons. Run it after a
# change of the logo and commit the pictures. Needs rsvg-convert (Debian librsvg2-bin).
set -eu
cd "$(dirname "$0")/.."
for size in 16 22 24 32 48 64 128 256 512; do
    mkdir -p "dist/icons/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
        --output "dist/icons/${size}x${size}/apps/caseroll.png" assets/sprites/ui/logo.svg
done
