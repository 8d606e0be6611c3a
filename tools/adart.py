#!/usr/bin/env python3
"""Writes the pictures of the development host's native advert as PNG files under
assets/adverts/: the logo, the main picture and the icon of a made-up puzzle game.

The native advert path fetches PNG or JPEG pictures by URL, so these are raster files
rather than SVG. Standard library only; the same bytes on every run."""

import math
import os
import struct
import zlib

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
OUT = os.path.join(ASSETS, "adverts")


def png(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a) floats 0..1, y from the top."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows += bytes(max(0, min(255, round(c * 255))) for c in pixel(x + 0.5, y + 0.5))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def hexrgb(s):
    return tuple(int(s[i:i + 2], 16) / 255 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def cover(d):
    """Share of a pixel inside a shape whose signed distance at its centre is d (pixels)."""
    return max(0.0, min(1.0, 0.5 - d))


def rounded_box(x, y, cx, cy, hw, hh, r):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def gem(x, y, cx, cy, s):
    """A cut gem: a diamond, pointed at the bottom, flat at the top."""
    dx, dy = abs(x - cx), y - cy
    top = -dy - s * 0.45
    side = (dx * 0.8 + dy * 0.6) - s * 0.55
    crown = (dx * 0.6 - dy * 0.8) - s * 0.62
    return max(top, side, crown)


def emblem(x, y, size, back_a, back_b, facet):
    """A rounded square with a gem on it, as on the logo and the icon."""
    c = size / 2
    t = (x + y) / (2 * size)
    col = mix(back_a, back_b, t)
    glow = max(0.0, 1 - math.hypot(x - c * 0.7, y - c * 0.6) / size)
    col = mix(col, (1, 1, 1), glow * 0.25)
    g = gem(x, y, c, c * 1.04, size * 0.5)
    if g < 1:
        shade = (1.0, 0.97, 0.92) if x < c else facet
        if y < c * 1.04 - size * 0.5 * 0.1:
            shade = mix(shade, (1, 1, 1), 0.45)
        col = mix(col, shade, cover(g))
    return col, rounded_box(x, y, c, c, c, c, size * 0.22)


def logo():
    s = 192

    def pixel(x, y):
        col, d = emblem(x, y, s, hexrgb("ff8a3d"), hexrgb("e0407a"), hexrgb("ffd0a8"))
        return col + (cover(d),)  # clear outside the rounded square

    png(os.path.join(OUT, "logo.png"), s, s, pixel)


def icon():
    s = 256

    def pixel(x, y):
        col, d = emblem(x, y, s, hexrgb("2bb3a3"), hexrgb("2f5fd0"), hexrgb("b8ecff"))
        return col + (cover(d),)

    png(os.path.join(OUT, "icon.png"), s, s, pixel)


def picture():
    w, h = 960, 320
    sky_top, sky_low = hexrgb("2a3f8f"), hexrgb("f59a5b")
    sun = (w * 0.72, h * 0.52, 62)
    hills = [  # (base height from the top, amplitude, wavelength, phase, colour)
        (h * 0.62, 18, 310, 0.4, hexrgb("3f6f6a")),
        (h * 0.74, 22, 240, 2.1, hexrgb("2e8a5e")),
        (h * 0.86, 14, 180, 4.0, hexrgb("1f6b47")),
    ]
    gems = [(w * 0.16, h * 0.34, 46, hexrgb("ff6f91")), (w * 0.30, h * 0.22, 32, hexrgb("ffd35c")),
            (w * 0.43, h * 0.38, 38, hexrgb("6fd3ff")), (w * 0.56, h * 0.18, 26, hexrgb("b58cff"))]
    trees = [(w * 0.08, 0.70), (w * 0.24, 0.79), (w * 0.88, 0.74), (w * 0.64, 0.83)]

    def pixel(x, y):
        col = mix(sky_top, sky_low, (y / h) ** 1.4)
        d = math.hypot(x - sun[0], y - sun[1])
        col = mix(col, hexrgb("ffe6a8"), max(0.0, 1 - d / (sun[2] * 2.6)) ** 2 * 0.5)
        col = mix(col, hexrgb("fff1c9"), cover(d - sun[2]))
        for gx, gy, gs, gc in gems:
            g = gem(x, y, gx, gy, gs)
            if g < 1:
                shade = gc if x >= gx else mix(gc, (1, 1, 1), 0.35)
                col = mix(col, shade, cover(g))
        for base, amp, wave, phase, c in hills:
            ground = base + amp * math.sin(x / wave * 2 * math.pi + phase)
            col = mix(col, c, cover(ground - y))
        for tx, ty in trees:
            r = 26
            top = h * ty - 34
            col = mix(col, hexrgb("5a3b2a"), cover(rounded_box(x, y, tx, top + 30, 5, 22, 3)))
            col = mix(col, hexrgb("3fae6b"), cover(math.hypot(x - tx, y - top) - r))
        return col + (1.0,)

    png(os.path.join(OUT, "picture.png"), w, h, pixel)


def main():
    os.makedirs(OUT, exist_ok=True)
    logo()
    icon()
    picture()


if __name__ == "__main__":
    main()
