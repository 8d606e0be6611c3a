#!/bin/sh
# The game in a window on an X display without a GPU (Xvfb): it draws in software, and its
# first-second frame is the one the headless renderer draws for the same start, give or take
# the rounding of blending into a window buffer without alpha.
# Usage: window-software.sh CASEROLL WORK_DIR
set -eu
caseroll=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "window-software: $*" >&2; exit 1; }

"$caseroll" --headless --window 540x960 --frames 70 --data-dir "$work/headless" --screenshot "$work/headless.png" \
    >/dev/null 2>&1 || fail "the headless run failed"
# The display's libraries (X, D-Bus, the GL driver the window asks first) keep memory of their
# own, some of it in libraries unloaded before a leak check could name them: a sanitizer build
# checks the game's leaks in the headless runs, not here.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    XDG_STATE_HOME="$work/state" xvfb-run -a -s "-screen 0 1000x1100x24" "$caseroll" --verbose --frames 90 --data-dir "$work/window" \
    --screenshot "$work/window.png" >/dev/null 2>"$work/log" || fail "the window run failed: $(tail -n 3 "$work/log")"
grep -q "drawing in software" "$work/log" || fail "the window does not say it draws in software: $(cat "$work/log")"

python3 - "$work/headless.png" "$work/window.png" <<'PY' || fail "the window's frame differs from the headless one"
import struct, sys, zlib

def pixels(path):
    data = open(path, "rb").read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"{path}: depth {depth}, colour type {colour}"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prior = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b, c = prior[i], prior[i - channels] if i >= channels else 0
            if kind == 1: row[i] = (row[i] + a) & 255
            elif kind == 2: row[i] = (row[i] + b) & 255
            elif kind == 3: row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(row[x * channels:x * channels + 3]) for x in range(width)])
        prior = row
    return rows

headless, window = (pixels(p) for p in sys.argv[1:])
assert len(headless) == len(window) and len(headless[0]) == len(window[0]), "the frames differ in size"
worst = max(abs(a - b) for hr, wr in zip(headless, window) for hp, wp in zip(hr, wr) for a, b in zip(hp, wp))
print(f"largest difference in a colour channel: {worst}")
sys.exit(0 if worst <= 8 else 1)
PY
