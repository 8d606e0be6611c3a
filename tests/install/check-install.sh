#!/bin/sh
# Installs the build into a scratch prefix and runs the installed game from there, with no
# hint of where its content is: it must find the installed copy by itself.
set -eu
build=$1 script=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/caseroll share/caseroll/assets/scenes/build.json share/applications/caseroll.desktop \
         share/icons/hicolor/scalable/apps/caseroll.svg; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q '^Exec=caseroll$' "$prefix/share/applications/caseroll.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/caseroll.desktop"
fi
unset CASEROLL_ASSETS
content=$("$prefix/bin/caseroll" --version | sed -n 's/^content: //p')
[ "$content" = "$prefix/share/caseroll/assets" ] || { echo "the installed game reads $content"; exit 1; }
"$prefix/bin/caseroll" --headless --seed 7 --data-dir "$prefix/data" --script "$script"
