"""Glyph outlines from a TrueType font, as SVG path data, so pictures that carry words draw
them as shapes (the game's SVG rasteriser draws no <text>). Reads the font with the standard
library only: the cmap, loca, glyf and hmtx tables, simple and composite glyphs, single fonts
and font collections."""
import struct

from svgkit import num

# Regular CJK font with Latin letters; Debian package fonts-wqy-microhei (Apache-2.0).
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


class Font:
    def __init__(self, path, index=0):
        with open(path, "rb") as f:
            self.data = data = f.read()
        base = 0
        if data[:4] == b"ttcf":
            base = struct.unpack_from(">I", data, 12 + 4 * index)[0]
        count = struct.unpack_from(">H", data, base + 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", data, base + 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = offset
        head = self.tables["head"]
        self.units = struct.unpack_from(">H", data, head + 18)[0]
        long_loca = struct.unpack_from(">h", data, head + 50)[0] == 1
        glyphs = struct.unpack_from(">H", data, self.tables["maxp"] + 4)[0]
        loca = self.tables["loca"]
        if long_loca:
            self.loca = struct.unpack_from(f">{glyphs + 1}I", data, loca)
        else:
            self.loca = [v * 2 for v in struct.unpack_from(f">{glyphs + 1}H", data, loca)]
        self.metrics = struct.unpack_from(">H", data, self.tables["hhea"] + 34)[0]
        self.cmap = self._cmap()

    def _cmap(self):
        data, cmap = self.data, self.tables["cmap"]
        best = None
        for i in range(struct.unpack_from(">H", data, cmap + 2)[0]):
            platform, encoding, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
            fmt = struct.unpack_from(">H", data, cmap + offset)[0]
            if platform in (0, 3) and fmt in (4, 12) and (best is None or fmt > best[0]):
                best = (fmt, cmap + offset)
        fmt, at = best
        table = {}
        if fmt == 12:
            for g in range(struct.unpack_from(">I", data, at + 12)[0]):
                first, last, gid = struct.unpack_from(">III", data, at + 16 + 12 * g)
                for c in range(first, last + 1):
                    table[c] = gid + c - first
            return table
        segs = struct.unpack_from(">H", data, at + 6)[0] // 2
        ends = struct.unpack_from(f">{segs}H", data, at + 14)
        starts = struct.unpack_from(f">{segs}H", data, at + 16 + 2 * segs)
        deltas = struct.unpack_from(f">{segs}h", data, at + 16 + 4 * segs)
        ranges_at = at + 16 + 6 * segs
        ranges = struct.unpack_from(f">{segs}H", data, ranges_at)
        for s in range(segs):
            for c in range(starts[s], ends[s] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    gid = (c + deltas[s]) & 0xFFFF
                else:
                    gid = struct.unpack_from(">H", data, ranges_at + 2 * s + ranges[s] + 2 * (c - starts[s]))[0]
                    gid = (gid + deltas[s]) & 0xFFFF if gid else 0
                table[c] = gid
        return table

    def glyph(self, ch):
        gid = self.cmap.get(ord(ch), 0)
        if gid == 0 and not ch.isspace():
            raise ValueError(f"the font has no glyph for {ch!r}")
        return gid

    def advance(self, gid):
        hmtx = self.tables["hmtx"]
        return struct.unpack_from(">H", self.data, hmtx + 4 * min(gid, self.metrics - 1))[0]

    def contours(self, gid):
        """Contours in font units (y up), each a list of (x, y, on_curve)."""
        data = self.data
        start, end = self.loca[gid], self.loca[gid + 1]
        if start == end:
            return []
        at = self.tables["glyf"] + start
        count = struct.unpack_from(">h", data, at)[0]
        if count < 0:
            return self._composite(at + 10)
        ends = struct.unpack_from(f">{count}H", data, at + 10)
        points = ends[-1] + 1
        at += 10 + 2 * count
        at += 2 + struct.unpack_from(">H", data, at)[0]
        flags = []
        while len(flags) < points:
            flag = data[at]
            at += 1
            repeat = 1
            if flag & 8:
                repeat += data[at]
                at += 1
            flags += [flag] * repeat
        coords = []
        for short, same in ((2, 16), (4, 32)):
            v, out = 0, []
            for flag in flags:
                if flag & short:
                    d = data[at]
                    at += 1
                    v += d if flag & same else -d
                elif not flag & same:
                    v += struct.unpack_from(">h", data, at)[0]
                    at += 2
                out.append(v)
            coords.append(out)
        pts = [(x, y, bool(f & 1)) for x, y, f in zip(coords[0], coords[1], flags)]
        result, first = [], 0
        for e in ends:
            result.append(pts[first:e + 1])
            first = e + 1
        return result

    def _composite(self, at):
        data, result = self.data, []
        while True:
            flags, gid = struct.unpack_from(">HH", data, at)
            at += 4
            if flags & 1:
                dx, dy = struct.unpack_from(">hh", data, at)
                at += 4
            else:
                dx, dy = struct.unpack_from(">bb", data, at)
                at += 2
            a, b, c, d = 1.0, 0.0, 0.0, 1.0
            if flags & 8:
                a = d = struct.unpack_from(">h", data, at)[0] / 16384
                at += 2
            elif flags & 0x40:
                a, d = (v / 16384 for v in struct.unpack_from(">hh", data, at))
                at += 4
            elif flags & 0x80:
                a, b, c, d = (v / 16384 for v in struct.unpack_from(">hhhh", data, at))
                at += 8
            for contour in self.contours(gid):
                result.append([(a * x + c * y + dx, b * x + d * y + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return result


def _contour_d(contour, fx, fy):
    """One closed contour as M/L/Q commands; off-curve neighbours imply an on-curve midpoint."""
    def mid(p, q):
        return ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, True)

    pts = list(contour)
    if not pts[0][2]:
        # start on an on-curve point: rotate to one, or begin at an implied midpoint
        on = [i for i, p in enumerate(pts) if p[2]]
        pts = pts[on[0]:] + pts[:on[0]] if on else [mid(pts[-1], pts[0])] + pts
    out = [f"M{fx(pts[0][0])} {fy(pts[0][1])}"]
    control = None
    for p in pts[1:] + [pts[0]]:
        if p[2]:
            out.append(f"Q{fx(control[0])} {fy(control[1])} {fx(p[0])} {fy(p[1])}" if control
                       else f"L{fx(p[0])} {fy(p[1])}")
            control = None
        else:
            if control:
                m = mid(control, p)
                out.append(f"Q{fx(control[0])} {fy(control[1])} {fx(m[0])} {fy(m[1])}")
            control = p
    return "".join(out) + "Z"


def text_width(font, text, size, spacing=0.0):
    gids = [font.glyph(ch) for ch in text]
    return sum(font.advance(g) for g in gids) * size / font.units + spacing * size * max(len(text) - 1, 0)


def text_d(font, text, cx, baseline, size, spacing=0.0):
    """Path data of `text` centred on cx with its baseline at `baseline` (SVG y down), the em
    `size` pixels high; `spacing` adds that share of the em between letters."""
    scale = size / font.units
    x = cx - text_width(font, text, size, spacing) / 2
    parts = []
    for ch in text:
        gid = font.glyph(ch)
        x0 = x

        def fx(v, x0=x0):
            return num(x0 + v * scale)

        def fy(v):
            return num(baseline - v * scale)

        parts += [_contour_d(c, fx, fy) for c in font.contours(gid) if c]
        x += font.advance(gid) * scale + spacing * size
    return "".join(parts)

