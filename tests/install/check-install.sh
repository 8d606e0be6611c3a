#!/bin/sh
# Installs the build into a scratch prefix and checks what a distribution reads from it (the
# desktop entry, the software-centre description, the manual page, the icons, the licence
# files), then runs the installed game from there, with no hint of where its content is: it
# must find the installed copy by itself.
set -eu
build=$1 script=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: $*" >&2; exit 1; }
DESTDIR= cmake --install "$build" --prefix "$prefix" >/dev/null
id=invalid.caseroll.caseroll
for f in bin/caseroll share/caseroll/assets/scenes/build.json share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/man/man6/caseroll.6 share/icons/hicolor/scalable/apps/caseroll.svg \
         share/doc/caseroll/LICENSE share/doc/caseroll/CREDITS; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/caseroll.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height.
  [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')" = "0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
    fail "the ${size}x${size} icon has another size"
done
grep -q '^Exec=caseroll$' "$prefix/share/applications/$id.desktop"
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not validate"
grep -q "^Name\[zh_CN\]=" "$prefix/share/applications/$id.desktop" || fail "the desktop entry has no Chinese name"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" >"$prefix/validate.txt" 2>&1 ||
  fail "the metainfo does not validate: $(cat "$prefix/validate.txt")"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not launch the desktop entry"
for shot in $(sed -n 's|.*<image>https://[^<]*/screenshots/\([^<]*\)</image>.*|\1|p' "$prefix/share/metainfo/$id.metainfo.xml"); do
  [ -f "$(dirname "$0")/../../docs/screenshots/$shot" ] || fail "the metainfo shows a screenshot the project does not have: $shot"
done
# The manual page renders without a complaint from the formatter and covers every command.
MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/caseroll.6" >"$prefix/man.txt" 2>"$prefix/man.err" ||
  fail "the manual page does not render: $(cat "$prefix/man.err")"
[ ! -s "$prefix/man.err" ] || fail "the manual page has faults: $(cat "$prefix/man.err")"
for command in odds extract-texts export import journal; do
  grep -Eq "^ +caseroll +$command( |$)" "$prefix/man.txt" || fail "the manual page's synopsis lacks $command"
done
unset CASEROLL_ASSETS
content=$("$prefix/bin/caseroll" --version | sed -n 's/^content: //p')
[ "$content" = "$prefix/share/caseroll/assets" ] || fail "the installed game reads $content"
"$prefix/bin/caseroll" --headless --seed 7 --data-dir "$prefix/data" --script "$script"
