"""Small SVG writer and polygon geometry shared by artgen.py.

Everything is emitted as flat polygons so the game's SVG rasteriser only ever
sees paths, solid paints and percentage-coordinate gradients.
"""
import math


def num(v):
    s = f"{v:.1f}"
    if s.endswith(".0"):
        s = s[:-2]
    return "0" if s == "-0" else s


# ---------------------------------------------------------------- colour

def rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(v))) for v in (r, g, b))


def mix(a, b, t):
    ra, rb = rgb(a), rgb(b)
    return hexc(*(x + (y - x) * t for x, y in zip(ra, rb)))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


# ---------------------------------------------------------------- shapes

def rect(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def arc(cx, cy, rx, ry, a0, a1, n):
    return [(cx + rx * math.cos(a0 + (a1 - a0) * i / n),
             cy + ry * math.sin(a0 + (a1 - a0) * i / n)) for i in range(n + 1)]


def rrect(x, y, w, h, r, n=4):
    r = min(r, w / 2, h / 2)
    if r <= 0:
        return rect(x, y, w, h)
    h2 = math.pi / 2
    return (arc(x + w - r, y + r, r, r, -h2, 0, n) + arc(x + w - r, y + h - r, r, r, 0, h2, n)
            + arc(x + r, y + h - r, r, r, h2, 2 * h2, n) + arc(x + r, y + r, r, r, 2 * h2, 3 * h2, n))


def ellipse(cx, cy, rx, ry, n=28, rot=0.0):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * math.cos(rot) - y * math.sin(rot), cy + x * math.sin(rot) + y * math.cos(rot)))
    return pts


def circle(cx, cy, r, n=24):
    return ellipse(cx, cy, r, r, n)


def star(cx, cy, r0, r1, k, rot=-math.pi / 2):
    return [(cx + (r0 if i % 2 == 0 else r1) * math.cos(rot + math.pi * i / k),
             cy + (r0 if i % 2 == 0 else r1) * math.sin(rot + math.pi * i / k)) for i in range(2 * k)]


def cubic(p0, p1, p2, p3, n=12):
    """Points of a cubic Bezier after p0 (p0 itself is left to the caller)."""
    out = []
    for i in range(1, n + 1):
        t = i / n
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return out


class Pen:
    """Builds a polygon from line and curve segments."""

    def __init__(self, x, y):
        self.pts = [(x, y)]

    def line(self, x, y):
        self.pts.append((x, y))
        return self

    def curve(self, c1, c2, p, n=12):
        self.pts += cubic(self.pts[-1], c1, c2, p, n)
        return self

    def quad(self, c, p, n=10):
        a = self.pts[-1]
        c1 = (a[0] + 2 / 3 * (c[0] - a[0]), a[1] + 2 / 3 * (c[1] - a[1]))
        c2 = (p[0] + 2 / 3 * (c[0] - p[0]), p[1] + 2 / 3 * (c[1] - p[1]))
        return self.curve(c1, c2, p, n)


def ribbon(pts, w0, w1=None):
    """A stroke of a polyline as a polygon, its width tapering from w0 to w1."""
    if w1 is None:
        w1 = w0
    n = len(pts)
    left, right = [], []
    for i, (x, y) in enumerate(pts):
        ax, ay = pts[max(i - 1, 0)]
        bx, by = pts[min(i + 1, n - 1)]
        dx, dy = bx - ax, by - ay
        d = math.hypot(dx, dy) or 1.0
        w = (w0 + (w1 - w0) * i / max(n - 1, 1)) / 2
        nx, ny = -dy / d * w, dx / d * w
        left.append((x + nx, y + ny))
        right.append((x - nx, y - ny))
    return left + right[::-1]


def chaikin(pts, rounds=2):
    for _ in range(rounds):
        out = []
        for i, p in enumerate(pts):
            q = pts[(i + 1) % len(pts)]
            out += [(0.75 * p[0] + 0.25 * q[0], 0.75 * p[1] + 0.25 * q[1]),
                    (0.25 * p[0] + 0.75 * q[0], 0.25 * p[1] + 0.75 * q[1])]
        pts = out
    return pts


def transform(pts, m):
    a, b, c, d, e, f = m
    return [(a * x + c * y + e, b * x + d * y + f) for x, y in pts]


def rotate(pts, ang, cx=0.0, cy=0.0):
    co, si = math.cos(ang), math.sin(ang)
    return [(cx + (x - cx) * co - (y - cy) * si, cy + (x - cx) * si + (y - cy) * co) for x, y in pts]


def bounds(polys):
    xs = [p[0] for poly in polys for p in poly]
    ys = [p[1] for poly in polys for p in poly]
    return min(xs), min(ys), max(xs), max(ys)


def area(pts):
    s = 0.0
    for i, (x, y) in enumerate(pts):
        x2, y2 = pts[(i + 1) % len(pts)]
        s += x * y2 - x2 * y
    return s / 2


def is_convex(pts):
    sign = 0
    for i in range(len(pts)):
        ax, ay = pts[i - 2]
        bx, by = pts[i - 1]
        cx, cy = pts[i]
        z = (bx - ax) * (cy - by) - (by - ay) * (cx - bx)
        if abs(z) < 1e-6:
            continue
        s = 1 if z > 0 else -1
        if sign and s != sign:
            return False
        sign = s
    return True


def grow(pts, d):
    """Pushes a convex polygon's corners out by about d, so neighbouring clip
    regions overlap instead of leaving an anti-aliased seam between them."""
    cx = sum(p[0] for p in pts) / len(pts)
    cy = sum(p[1] for p in pts) / len(pts)
    out = []
    for x, y in pts:
        r = math.hypot(x - cx, y - cy) or 1.0
        out.append((x + (x - cx) / r * d, y + (y - cy) / r * d))
    return out


def clip(subject, clipper):
    """Sutherland-Hodgman: subject (any polygon) inside convex clipper."""
    if area(clipper) < 0:
        clipper = clipper[::-1]
    out = subject
    for i in range(len(clipper)):
        if not out:
            break
        ax, ay = clipper[i - 1]
        bx, by = clipper[i]

        def inside(p):
            return (bx - ax) * (p[1] - ay) - (by - ay) * (p[0] - ax) >= 0

        def cross(p, q):
            dx, dy = q[0] - p[0], q[1] - p[1]
            den = (bx - ax) * dy - (by - ay) * dx
            t = ((bx - ax) * (ay - p[1]) - (by - ay) * (ax - p[0])) / den
            return (p[0] + t * dx, p[1] + t * dy)

        src, out = out, []
        for j, cur in enumerate(src):
            prev = src[j - 1]
            if inside(cur):
                if not inside(prev):
                    out.append(cross(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cross(prev, cur))
    return out


def path_d(pts, closed=True):
    d = "M" + " ".join(f"{num(x)} {num(y)}" for x, y in pts)
    return d + ("Z" if closed else "")


# ---------------------------------------------------------------- document

def _attrs(kw):
    return "".join(f' {k.rstrip("_").replace("_", "-")}="{v}"' for k, v in kw.items() if v is not None)


class Svg:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.items = []
        self.grads = {}

    def _grad(self, tag, geom, stops):
        key = (tag, geom, tuple(stops))
        if key not in self.grads:
            gid = f"g{len(self.grads)}"
            body = ""
            for s in stops:
                off, col = s[0], s[1]
                op = s[2] if len(s) > 2 else 1
                body += f'<stop offset="{num(off * 100)}%" stop-color="{col}"'
                body += (f' stop-opacity="{op:g}"/>' if op != 1 else "/>")
            self.defs.append(f'<{tag} id="{gid}"{geom}>{body}</{tag}>')
            self.grads[key] = f"url(#{gid})"
        return self.grads[key]

    def linear(self, stops, x1=0, y1=0, x2=0, y2=100, user=False):
        """Coordinates are percentages: of the shape's box, or of the canvas when user is set."""
        geom = f' x1="{num(x1)}%" y1="{num(y1)}%" x2="{num(x2)}%" y2="{num(y2)}%"'
        if user:
            geom += ' gradientUnits="userSpaceOnUse"'
        return self._grad("linearGradient", geom, stops)

    def radial(self, stops, cx=50, cy=50, r=50, fx=None, fy=None):
        geom = f' cx="{num(cx)}%" cy="{num(cy)}%" r="{num(r)}%"'
        if fx is not None:
            geom += f' fx="{num(fx)}%" fy="{num(fy)}%"'
        return self._grad("radialGradient", geom, stops)

    def add(self, tag, **kw):
        self.items.append(f"<{tag}{_attrs(kw)}/>")

    def poly(self, pts, fill, **kw):
        if len(pts) >= 3:
            self.add("path", d=path_d(pts), fill=fill, **kw)

    def line(self, pts, stroke, width, **kw):
        self.add("path", d=path_d(pts, closed=False), fill="none", stroke=stroke,
                 stroke_width=num(width), stroke_linecap="round", stroke_linejoin="round", **kw)

    def circle(self, cx, cy, r, fill, **kw):
        self.add("circle", cx=num(cx), cy=num(cy), r=num(r), fill=fill, **kw)

    def open_group(self, **kw):
        self.items.append(f"<g{_attrs(kw)}>")

    def close_group(self):
        self.items.append("</g>")

    def text(self):
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">')
        defs = "<defs>" + "".join(self.defs) + "</defs>" if self.defs else ""
        return head + "\n" + defs + "\n" + "\n".join(self.items) + "\n</svg>\n"
