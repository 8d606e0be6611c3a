"""Weapon tiles: a silhouette per weapon kind, painted with a finish pattern.

Kinds are drawn in their own design units, muzzle or tip to the right, and
fitted into the 320 x 240 tile. Parts that carry the finish are convex (or
list convex pieces) so patterns can be clipped to them without SVG clipping.
"""
import math
import random

from svgkit import (Pen, Svg, area, bounds, chaikin, circle, clip, darken, ellipse, grow, is_convex,
                    lighten, mix, rect, ribbon, rotate, rrect, star, transform)

TILE_W, TILE_H = 320, 240
OUTLINE = "#0d0e12"
OUTLINE_W = 6.0

# rarity level -> (bright colour, background top, background bottom). The bright colours are the
# game's rarity colours (src/game/Rarity.h): apart in hue and lightness, and dark ink on them, or
# they on the dark cards, reads at 4.5:1 or better.
RARITY = [
    ("#5c9dff", "#2f5fb8", "#0a1836"),
    ("#9e6cff", "#5a34b8", "#170b3a"),
    ("#ff85cc", "#b8357f", "#380a24"),
    ("#ff6b4f", "#b8331c", "#380c06"),
    ("#ffd54f", "#c88f14", "#3a2604"),
]

METAL = [(0, "#8b929c"), (0.45, "#4a5058"), (1, "#24272d")]
DARK = [(0, "#454a52"), (0.5, "#26292f"), (1, "#16181c")]
SHEEN = [(0, "#ffffff", 0.42), (0.42, "#ffffff", 0), (0.6, "#000000", 0), (1, "#000000", 0.34)]


class Part:
    """A filled piece. role: finish, accent, metal, dark or grip.
    pieces: convex polygons covering pts, needed when pts is not convex and
    the role gets a pattern. tube: pts is a polyline stroked at that width."""

    def __init__(self, role, pts, pieces=None, tube=None):
        self.role, self.pts, self.tube = role, pts, tube
        self.pieces = pieces


class Detail:
    """Decoration drawn over the parts: a line, a filled polygon or a dot."""

    def __init__(self, kind, pts, colour, width=2.0, opacity=1.0, r=0.0):
        self.kind, self.pts, self.colour = kind, pts, colour
        self.width, self.opacity, self.r = width, opacity, r


SEAM = "#000000"
LIGHT = "#ffffff"


def seam(pts, w=2.0, op=0.4):
    return Detail("line", pts, SEAM, w, op)


def shine(pts, w=2.0, op=0.35):
    return Detail("line", pts, LIGHT, w, op)


def hole(pts, op=0.8):
    return Detail("poly", pts, "#111316", opacity=op)


def pin(x, y, r=2.6):
    return Detail("dot", [(x, y)], "#c9ced6", r=r)


def guard(pts, w=6):
    return Part("dark", pts, tube=w)


def trigger(x, y):
    return Part("metal", [(x, y), (x + 8, y), (x + 5, y + 17), (x, y + 15)])


# ---------------------------------------------------------------- kinds

def k_pistol():
    p = [
        Part("dark", [(10, 24), (22, 14), (30, 18), (26, 32)]),
        Part("grip", [(30, 52), (82, 52), (74, 120), (66, 126), (28, 126), (20, 120)]),
        Part("metal", rrect(16, 121, 62, 10, 3)),
        guard([(82, 62), (84, 84), (94, 92), (116, 92), (124, 80), (126, 62)]),
        trigger(96, 62),
        Part("accent", [(24, 46), (160, 46), (160, 60), (150, 66), (30, 66)]),
        Part("metal", rect(156, 30, 12, 12)),
        Part("finish", [(18, 22), (22, 17), (156, 17), (162, 23), (162, 48), (18, 48)]),
        Part("dark", rect(146, 10, 9, 8)),
        Part("dark", rect(22, 10, 13, 8)),
    ]
    d = [seam([(30, 22), (30, 44)], 2.4), seam([(37, 22), (37, 44)], 2.4), seam([(44, 22), (44, 44)], 2.4),
         hole(rrect(96, 22, 32, 12, 2)), seam([(20, 48), (160, 48)], 2), pin(138, 56), pin(60, 57, 2.2),
         shine([(24, 21), (154, 21)], 2.4, 0.45)]
    return [p, d]


def k_revolver():
    p = [
        Part("dark", [(30, 28), (36, 10), (48, 10), (50, 28)]),
        Part("accent", [(40, 50), (68, 50), (64, 88), (54, 124), (22, 124), (20, 104)]),
        guard([(66, 60), (70, 80), (84, 88), (100, 80), (104, 62)]),
        trigger(80, 60),
        Part("finish", [(38, 24), (44, 18), (112, 18), (112, 64), (44, 64), (40, 56)]),
        Part("finish", rrect(108, 34, 100, 12, 3)),
        Part("finish", rrect(104, 20, 112, 16, 3)),
        Part("metal", rrect(56, 20, 50, 40, 9)),
        Part("dark", [(200, 20), (202, 11), (210, 11), (212, 20)]),
    ]
    d = [seam([(60, 30), (102, 30)], 2.6, 0.5), seam([(60, 40), (102, 40)], 2.6, 0.5),
         seam([(60, 50), (102, 50)], 2.6, 0.5), shine([(108, 23), (212, 23)], 2.2, 0.5),
         seam([(112, 40), (206, 40)], 1.6, 0.4), pin(48, 40), pin(46, 74, 2.2), pin(52, 100, 2.2)]
    return [p, d]


def k_smg():
    p = [
        Part("metal", [(62, 28), (14, 31), (12, 60), (62, 54)], tube=7),
        Part("dark", rrect(4, 24, 13, 44, 4)),
        Part("grip", [(72, 54), (98, 54), (92, 108), (84, 112), (66, 110)]),
        Part("metal", [(128, 56), (148, 56), (144, 132), (124, 132)]),
        guard([(98, 62), (100, 80), (110, 86), (126, 82)], 5),
        trigger(104, 60),
        Part("dark", [(186, 46), (202, 46), (198, 90), (188, 90)]),
        Part("metal", rect(206, 32, 22, 12)),
        Part("dark", rrect(224, 28, 14, 20, 3)),
        Part("dark", rrect(176, 26, 34, 24, 4)),
        Part("finish", [(56, 26), (62, 20), (172, 20), (180, 28), (180, 50), (172, 58), (62, 58), (56, 52)]),
        Part("accent", rrect(70, 12, 96, 9, 2)),
        Part("dark", [(200, 26), (202, 16), (208, 16), (210, 26)]),
    ]
    d = [hole(rrect(118, 26, 30, 11, 2)), seam([(64, 46), (172, 46)], 2),
         *[seam([(x, 13), (x, 20)], 2.2, 0.55) for x in range(76, 166, 9)],
         *[Detail("dot", [(x, 38)], "#0e1013", r=3.2) for x in (184, 194, 203)],
         pin(80, 52), shine([(64, 24), (170, 24)], 2.2, 0.45)]
    return [p, d]


def k_rifle():
    mag = Pen(140, 58).line(164, 58).curve((166, 80), (172, 100), (184, 120)) \
        .line(160, 130).curve((150, 108), (144, 84), (140, 58)).pts
    p = [
        Part("dark", rrect(0, 26, 11, 52, 4)),
        Part("finish", [(6, 28), (74, 34), (74, 60), (6, 78)]),
        Part("grip", [(96, 58), (120, 58), (110, 108), (102, 112), (86, 108)]),
        Part("metal", mag),
        guard([(120, 64), (122, 82), (132, 88), (146, 84)], 5),
        trigger(126, 62),
        Part("metal", rect(246, 35, 30, 9)),
        Part("dark", rrect(272, 31, 20, 17, 3)),
        Part("dark", [(232, 30), (232, 16), (238, 11), (244, 11), (244, 30)]),
        Part("finish", [(70, 30), (74, 26), (180, 26), (180, 62), (74, 62), (70, 58)]),
        Part("finish", rrect(178, 28, 70, 26, 5)),
        Part("dark", rrect(84, 17, 88, 10, 2)),
    ]
    d = [hole(rrect(126, 33, 30, 11, 2)), seam([(76, 50), (178, 50)], 2),
         *[hole(rrect(x, 36, 9, 9, 3), 0.7) for x in (188, 202, 216, 230)],
         *[seam([(x, 18), (x, 26)], 2.2, 0.55) for x in range(92, 170, 9)],
         pin(100, 40), pin(168, 40), shine([(76, 30), (178, 30)], 2.2, 0.45),
         shine([(12, 33), (72, 38)], 2.2, 0.4)]
    return [p, d]


def k_sniper():
    stock = [(6, 34), (104, 40), (104, 62), (56, 74), (6, 86)]
    p = [
        Part("dark", rrect(0, 32, 11, 56, 4)),
        Part("finish", stock, pieces=[[(6, 34), (60, 37), (60, 76), (6, 86)], [(56, 37), (104, 40), (104, 62), (56, 74)]]),
        Part("finish", [(78, 56), (104, 58), (98, 98), (90, 102), (74, 94)]),
        guard([(104, 60), (106, 76), (116, 84), (132, 78), (134, 60)], 5),
        trigger(110, 60),
        Part("metal", rect(212, 45, 92, 8)),
        Part("dark", rrect(300, 40, 22, 18, 3)),
        Part("finish", [(100, 42), (214, 45), (214, 58), (100, 63)]),
        Part("metal", rrect(100, 31, 74, 15, 3)),
        Part("metal", [(150, 44), (156, 62)], tube=4),
        Part("metal", circle(157, 64, 6, 16)),
        Part("dark", rect(114, 22, 9, 12)),
        Part("dark", rect(156, 22, 9, 12)),
        Part("accent", rrect(16, 25, 50, 11, 4)),
        Part("dark", [(78, 12), (96, 14), (96, 30), (78, 32)]),
        Part("accent", rrect(94, 13, 86, 18, 5)),
        Part("dark", [(178, 13), (202, 6), (202, 38), (178, 31)]),
        Part("dark", rect(130, 4, 13, 10)),
    ]
    d = [shine([(98, 17), (178, 17)], 2.4, 0.5), Detail("poly", [(198, 10), (202, 9), (202, 35), (198, 34)], "#7fd6ff", opacity=0.75),
         *[hole(rect(x, 44, 3, 10), 0.8) for x in (306, 312)], seam([(102, 52), (212, 52)], 1.6, 0.35),
         shine([(12, 40), (100, 45)], 2, 0.35), pin(120, 38), pin(166, 38)]
    return [p, d]


def k_shotgun():
    stock = [(6, 36), (96, 42), (96, 60), (52, 74), (6, 84)]
    p = [
        Part("dark", rrect(0, 34, 11, 52, 4)),
        Part("finish", stock, pieces=[[(6, 36), (56, 39), (56, 76), (6, 84)], [(52, 39), (96, 42), (96, 60), (52, 74)]]),
        guard([(110, 60), (112, 76), (122, 82), (138, 78), (140, 60)], 5),
        trigger(118, 58),
        Part("metal", rect(160, 45, 116, 9)),
        Part("dark", rrect(272, 44, 9, 11, 2)),
        Part("metal", rect(160, 33, 130, 10)),
        Part("finish", rrect(90, 31, 72, 31, 5)),
        Part("accent", rrect(178, 40, 68, 21, 6)),
    ]
    shells = []
    for i, x in enumerate((100, 112, 124)):
        shells += [Detail("poly", rrect(x, 38, 9, 15, 2), "#c8302a"), Detail("poly", rect(x, 49, 9, 4), "#d8b04a")]
    d = [*shells, *[seam([(x, 43), (x, 58)], 2.2, 0.5) for x in range(190, 240, 8)],
         shine([(160, 35), (288, 35)], 2, 0.5), Detail("dot", [(286, 30)], "#e8e0c0", r=2.6),
         pin(146, 52), shine([(12, 40), (94, 45)], 2, 0.35), shine([(94, 35), (158, 35)], 2, 0.4)]
    return [p, d]


def k_mg():
    p = [
        Part("dark", rrect(0, 24, 11, 52, 4)),
        Part("finish", [(6, 26), (66, 32), (66, 62), (6, 74)]),
        Part("metal", [(242, 52), (230, 116)], tube=5),
        Part("metal", [(250, 52), (266, 116)], tube=5),
        Part("dark", rrect(222, 112, 16, 7, 2)),
        Part("dark", rrect(258, 112, 16, 7, 2)),
        Part("grip", [(86, 62), (110, 62), (102, 110), (94, 114), (78, 110)]),
        guard([(110, 66), (112, 84), (120, 88)], 5),
        trigger(114, 64),
        Part("accent", rrect(122, 58, 60, 48, 5)),
        Part("metal", [(176, 24), (182, 8), (214, 8), (220, 24)], tube=5),
        Part("metal", rect(252, 37, 32, 10)),
        Part("dark", rrect(280, 33, 18, 18, 3)),
        Part("dark", rrect(184, 29, 70, 26, 5)),
        Part("finish", rrect(62, 22, 126, 44, 6)),
        Part("dark", rrect(74, 13, 88, 12, 3)),
    ]
    belt = [Detail("poly", rrect(x, 50, 7, 12, 2), "#d8a93a") for x in (128, 137, 146, 155, 164)]
    d = [*[Detail("dot", [(x, 42)], "#0e1013", r=3.4) for x in (196, 210, 224, 238)],
         *belt, seam([(130, 74), (174, 74)], 2.4, 0.4), seam([(130, 90), (174, 90)], 2.4, 0.4),
         *[seam([(x, 15), (x, 24)], 2.2, 0.5) for x in range(84, 160, 10)],
         pin(76, 50), shine([(66, 27), (186, 27)], 2.2, 0.45), shine([(12, 31), (64, 36)], 2, 0.35)]
    return [p, d]


def cubic_pts(p0, p1, p2, p3, n=14):
    return [p0] + Pen(*p0).curve(p1, p2, p3, n).pts[1:]


def blade_bevel(edge, lift):
    """Bright ground strip following a blade edge, as a polygon."""
    inner = [(x, y - lift * (1 - abs(2 * i / (len(edge) - 1) - 1) ** 3)) for i, (x, y) in enumerate(edge)]
    return Detail("poly", edge + inner[::-1], LIGHT, opacity=0.26)


def k_knife():
    handle = Pen(16, 31).line(104, 33).line(104, 63).quad((96, 70), (88, 64)).quad((80, 72), (72, 65)) \
        .quad((64, 72), (56, 66)).line(16, 66).pts
    edge = cubic_pts((300, 46), (270, 68), (200, 72), (112, 67))
    blade = [(112, 29), (236, 29)] + edge
    p = [
        Part("metal", [(0, 37), (9, 29), (19, 29), (19, 68), (9, 68), (0, 60)]),
        Part("accent", handle),
        Part("finish", blade),
        Part("metal", [(100, 20), (113, 20), (116, 28), (116, 72), (113, 82), (100, 82), (103, 72), (103, 28)]),
    ]
    d = [blade_bevel(edge[:-1], 10), shine([(118, 33), (234, 33), (290, 45)], 2.2, 0.55),
         seam([(126, 42), (214, 42)], 3, 0.3), pin(40, 48, 3.2), pin(80, 48, 3.2),
         shine([(20, 36), (100, 37)], 2, 0.3)]
    return [p, d]


def k_dagger():
    top = cubic_pts((100, 35), (170, 28), (250, 34), (304, 48))
    bottom = cubic_pts((304, 48), (250, 62), (170, 68), (100, 61))
    p = [
        Part("metal", [(0, 48), (12, 36), (24, 48), (12, 60)]),
        Part("accent", rrect(20, 38, 72, 20, 7)),
        Part("finish", top + bottom[1:]),
        Part("metal", [(86, 18), (100, 24), (102, 48), (100, 72), (86, 78), (90, 48)]),
    ]
    d = [Detail("poly", bottom + [(104, 48)], SEAM, opacity=0.18),
         shine([(106, 48), (296, 48)], 2.4, 0.55), *[seam([(x, 39), (x, 57)], 2.4, 0.45) for x in (38, 54, 70)],
         Detail("dot", [(12, 48)], "#ff5a5a", r=3.5), shine([(24, 42), (88, 42)], 2, 0.3)]
    return [p, d]


def k_curved():
    c = cubic_pts((108, 52), (170, 34), (240, 36), (292, 104), 16)
    spine, edge = [], []
    for i, (x, y) in enumerate(c):
        ax, ay = c[max(i - 1, 0)]
        bx, by = c[min(i + 1, len(c) - 1)]
        dx, dy = bx - ax, by - ay
        dl = math.hypot(dx, dy)
        nx, ny = dy / dl, -dx / dl
        w = 30 * (1 - i / (len(c) - 1)) ** 0.8 + 0.5
        spine.append((x + nx * w * 0.45, y + ny * w * 0.45))
        edge.append((x - nx * w * 0.55, y - ny * w * 0.55))
    blade = spine + edge[::-1]
    pieces = [[spine[i], spine[i + 1], edge[i + 1], edge[i]] for i in range(len(c) - 1)]
    p = [
        Part("metal", circle(14, 66, 13, 20) + [(27, 66)], tube=6),
        Part("accent", [(26, 56), (106, 40), (110, 64), (30, 76)]),
        Part("finish", blade, pieces=pieces),
        Part("metal", [(100, 34), (112, 32), (116, 70), (104, 72)]),
    ]
    d = [blade_bevel_curve(edge), shine(spine[1:-2], 2.2, 0.5), seam([(36, 63), (100, 52)], 2.4, 0.4),
         pin(56, 61, 3), pin(84, 55, 3)]
    return [p, d]


def blade_bevel_curve(edge):
    n = len(edge)
    inner = []
    for i, (x, y) in enumerate(edge):
        ax, ay = edge[max(i - 1, 0)]
        bx, by = edge[min(i + 1, n - 1)]
        dx, dy = bx - ax, by - ay
        dl = math.hypot(dx, dy) or 1
        w = 8 * (1 - i / (n - 1))
        inner.append((x + dy / dl * w, y - dx / dl * w))
    return Detail("poly", edge + inner[::-1], LIGHT, opacity=0.26)


def k_axe():
    edge = cubic_pts((274, 130), (250, 150), (206, 150), (178, 126))
    p = [
        Part("accent", [(10, 56), (240, 51), (240, 69), (10, 74)]),
        Part("metal", rrect(0, 52, 16, 26, 5)),
        Part("grip", rrect(16, 52, 74, 24, 6)),
        Part("metal", [(214, 40), (240, 40), (228, 2)]),
        Part("finish", [(210, 80), (244, 80)] + edge),
        Part("finish", rrect(204, 34, 44, 50, 6)),
    ]
    d = [blade_bevel(edge, 12), pin(216, 48, 3.4), pin(236, 48, 3.4), seam([(210, 82), (244, 82)], 2.4, 0.35),
         shine([(206, 38), (246, 38)], 2, 0.4), seam([(100, 60), (200, 57)], 1.6, 0.25),
         seam([(120, 66), (190, 64)], 1.6, 0.25)]
    return [p, d]


KINDS = {
    "pistol": k_pistol, "revolver": k_revolver, "smg": k_smg, "rifle": k_rifle, "sniper": k_sniper,
    "shotgun": k_shotgun, "mg": k_mg, "knife": k_knife, "dagger": k_dagger, "curved": k_curved, "axe": k_axe,
}


# ---------------------------------------------------------------- patterns
# Each pattern returns (base fill or None, [(polygon, colour)]) in tile space.

def band(cx, cy, ang, t0, t1, reach):
    ux, uy = math.cos(ang), math.sin(ang)
    nx, ny = -uy, ux
    return [(cx + nx * t0 - ux * reach, cy + ny * t0 - uy * reach), (cx + nx * t0 + ux * reach, cy + ny * t0 + uy * reach),
            (cx + nx * t1 + ux * reach, cy + ny * t1 + uy * reach), (cx + nx * t1 - ux * reach, cy + ny * t1 - uy * reach)]


def blob(cx, cy, r, rng, n=9):
    pts = [(cx + r * rng.uniform(0.6, 1.0) * math.cos(2 * math.pi * i / n),
            cy + r * rng.uniform(0.5, 0.9) * math.sin(2 * math.pi * i / n)) for i in range(n)]
    return chaikin(pts, 2)


def p_twotone(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    ys = y0 + (y1 - y0) * 0.55
    out = [([(x0 - 5, ys + 8), (x1 + 5, ys - 8), (x1 + 5, y1 + 5), (x0 - 5, y1 + 5)], cols[1])]
    out.append(([(x0 - 5, ys + 6), (x1 + 5, ys - 10), (x1 + 5, ys - 6), (x0 - 5, ys + 10)], cols[2]))
    return None, out


def p_stripes(b, cols, rng, svg, ang=-0.9, w=8, gap=14):
    x0, y0, x1, y1 = b[:4]
    cx, cy, reach = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0 + y1 - y0)
    out, i = [], 0
    t = -reach
    while t < reach:
        out.append((band(cx, cy, ang, t, t + w, reach), cols[1 + i % (len(cols) - 1)]))
        t += w + gap
        i += 1
    return None, out


def p_chevron(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    ym, h = (y0 + y1) / 2, (y1 - y0) / 2 + 6
    out = []
    for i, x in enumerate(range(int(x0) - 40, int(x1) + 20, 20)):
        out.append((ribbon([(x, ym - h), (x + h * 0.8, ym), (x, ym + h)], 8), cols[1 + i % (len(cols) - 1)]))
    return None, out


def p_camo(b, cols, rng, svg, size=15):
    x0, y0, x1, y1 = b[:4]
    n = int((x1 - x0) * (y1 - y0) / (size * size * 1.6))
    out = []
    for i in range(n):
        out.append((blob(rng.uniform(x0 - 8, x1 + 8), rng.uniform(y0 - 8, y1 + 8), size * rng.uniform(0.7, 1.3), rng),
                    cols[1 + i % (len(cols) - 1)]))
    return None, out


def p_pixel(b, cols, rng, svg, cell=6):
    x0, y0, x1, y1 = b[:4]
    taken = {}
    n = int((x1 - x0) * (y1 - y0) / 380)
    for i in range(n):
        gx, gy = rng.randrange(int((x1 - x0) / cell) + 1), rng.randrange(int((y1 - y0) / cell) + 1)
        col = cols[1 + i % (len(cols) - 1)]
        for _ in range(rng.randint(4, 9)):
            taken[(gx, gy)] = col
            gx += rng.choice((-1, 0, 1, 1))
            gy += rng.choice((-1, 0, 1))
    out = []
    for (gx, gy), col in sorted(taken.items()):
        out.append((rect(x0 + gx * cell, y0 + gy * cell, cell + 0.6, cell + 0.6), col))
    return None, out


def p_dots(b, cols, rng, svg, step=13, r=3.6):
    x0, y0, x1, y1 = b[:4]
    out = []
    for j, y in enumerate(frange(y0, y1 + step, step * 0.87)):
        for i, x in enumerate(frange(x0 + (step / 2 if j % 2 else 0), x1 + step, step)):
            out.append((circle(x, y, r, 12), cols[1 + (i + j) % (len(cols) - 1)]))
    return None, out


def p_checker(b, cols, rng, svg, s=9):
    x0, y0, x1, y1 = b[:4]
    out = []
    for j, y in enumerate(frange(y0 - s, y1 + s, s)):
        for i, x in enumerate(frange(x0 - s, x1 + s, s)):
            if (i + j) % 2 == 0:
                out.append((rect(x, y, s, s), cols[1 + ((i // 2 + j) % (len(cols) - 1))]))
    return None, out


def p_waves(b, cols, rng, svg, h=12, amp=4, lam=46):
    x0, y0, x1, y1 = b[:4]
    out = []
    ph = rng.uniform(0, 6)
    for k, y in enumerate(frange(y0 - h, y1 + h, h)):
        top = [(x, y + amp * math.sin(x / lam * 2 * math.pi + ph)) for x in frange(x0 - 6, x1 + 8, 6)]
        bot = [(x, yy + h * 0.5) for x, yy in top]
        out.append((top + bot[::-1], cols[1 + k % (len(cols) - 1)]))
    return None, out


def p_fade(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    n = len(cols)
    stops = [(i / (n - 1), c) for i, c in enumerate(cols)]
    fill = svg.linear(stops, x1=x0 / TILE_W * 100, y1=y0 / TILE_H * 100, x2=x1 / TILE_W * 100,
                      y2=y1 / TILE_H * 100, user=True)
    return fill, []


def p_hex(b, cols, rng, svg, r=10):
    x0, y0, x1, y1 = b[:4]
    out = []
    w, h = r * math.sqrt(3), r * 1.5
    for j, y in enumerate(frange(y0 - r, y1 + r, h)):
        for x in frange(x0 - w + (w / 2 if j % 2 else 0), x1 + w, w):
            if rng.random() < 0.18:
                continue
            hexa = [(x + (r - 1.6) * math.cos(math.pi / 6 + k * math.pi / 3),
                     y + (r - 1.6) * math.sin(math.pi / 6 + k * math.pi / 3)) for k in range(6)]
            out.append((hexa, rng.choice(cols[1:])))
    return None, out


def p_tiger(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    h = y1 - y0
    out = []
    x = x0 - 6
    i = 0
    while x < x1 + 6:
        top = i % 2 == 0
        length = h * rng.uniform(0.45, 0.8)
        sl = rng.uniform(-10, 4)
        pts = []
        for k in range(7):
            t = k / 6
            yy = (y0 - 3 + t * length) if top else (y1 + 3 - t * length)
            pts.append((x + sl * t + 3 * math.sin(t * 5 + i), yy))
        out.append((ribbon(pts, rng.uniform(6, 9), 0.6), cols[1 + i % (len(cols) - 1)]))
        x += rng.uniform(10, 16)
        i += 1
    return None, out


def p_splatter(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    out = []
    n = int((x1 - x0) * (y1 - y0) / 420)
    for i in range(n):
        cx, cy = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.uniform(2.5, 8.5) ** 1.0
        col = cols[1 + i % (len(cols) - 1)]
        out.append((blob(cx, cy, r, rng, 8), col))
        for _ in range(rng.randint(1, 3)):
            a = rng.uniform(0, 2 * math.pi)
            d = r + rng.uniform(2, 8)
            out.append((circle(cx + d * math.cos(a), cy + d * math.sin(a), rng.uniform(0.9, 2.2), 8), col))
    return None, out


def p_leaves(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    out = []
    n = int((x1 - x0) * (y1 - y0) / 230)
    for i in range(n):
        cx, cy = rng.uniform(x0 - 4, x1 + 4), rng.uniform(y0 - 4, y1 + 4)
        ln, wd = rng.uniform(8, 13), rng.uniform(3.2, 5)
        ts = frange(-1, 1.01, 0.25)
        leaf = [(ln * t, -wd * (1 - t * t)) for t in ts] + [(ln * t, wd * (1 - t * t)) for t in ts[-2:0:-1]]
        out.append((move_rot(leaf, cx, cy, rng.uniform(0, math.pi)), cols[1 + i % (len(cols) - 1)]))
    return None, out


def move_rot(pts, cx, cy, ang):
    return [(cx + x, cy + y) for x, y in rotate(pts, ang)]


def p_circuit(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    out, pads = [], []
    g = 8
    n = int((x1 - x0) * (y1 - y0) / 700)
    for _ in range(n):
        x = x0 + g * rng.randrange(int((x1 - x0) / g) + 1)
        y = y0 + g * rng.randrange(int((y1 - y0) / g) + 1)
        pts = [(x, y)]
        for _ in range(rng.randint(2, 4)):
            dx, dy = rng.choice(((1, 0), (1, 1), (1, -1), (-1, 0), (0, 1)))
            ln = g * rng.randint(1, 4)
            x, y = x + dx * ln, y + dy * ln
            pts.append((x, y))
        out.append((ribbon(pts, 2.4), cols[1]))
        pads += [pts[0], pts[-1]]
    for x, y in pads:
        out.append((circle(x, y, 3.2, 12), cols[2 % len(cols) or 1]))
        out.append((circle(x, y, 1.3, 8), cols[0]))
    return None, out


def p_ripple(b, cols, rng, svg, gap=4.2):
    x0, y0, x1, y1 = b[:4]
    out = []
    ph = [rng.uniform(0, 6) for _ in range(3)]
    for k, y in enumerate(frange(y0 - 14, y1 + 14, gap)):
        pts = [(x, y + 5 * math.sin(x / 21 + ph[0] + k * 0.22) + 3 * math.sin(x / 9 + ph[1] - k * 0.4))
               for x in frange(x0 - 4, x1 + 6, 4)]
        out.append((ribbon(pts, gap * 0.45), cols[1 + k % (len(cols) - 1)]))
    return None, out


def p_flames(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    w, h = x1 - x0, y1 - y0
    out = []
    tongues = [(y0 + h * (k + 0.5) / 5 + rng.uniform(-3, 3), w * rng.uniform(0.5, 0.9), rng.uniform(0, 6)) for k in range(5)]
    for layer, col in enumerate(cols[1:]):
        sc = 1 - layer * 0.28
        for yc, ln, ph in tongues:
            ln2, th = ln * sc, h * 0.34 * sc
            upper, lower = [], []
            for k in range(17):
                t = k / 16
                x = x1 + 10 - ln2 * t
                cy = yc + 7 * math.sin(t * 4.5 + ph) * t - 6 * t * t
                hw = th / 2 * (1 - t) ** 0.7
                upper.append((x, cy - hw))
                lower.append((x, cy + hw))
            out.append((upper + lower[::-1], col))
    return None, out


def p_shards(b, cols, rng, svg, s=20):
    x0, y0, x1, y1 = b[:4]
    nx, ny = int((x1 - x0) / s) + 3, int((y1 - y0) / s) + 3
    grid = [[(x0 - s + i * s + rng.uniform(-s * 0.35, s * 0.35), y0 - s + j * s + rng.uniform(-s * 0.35, s * 0.35))
             for j in range(ny)] for i in range(nx)]
    out = []
    for i in range(nx - 1):
        for j in range(ny - 1):
            a, bb, c, d = grid[i][j], grid[i + 1][j], grid[i + 1][j + 1], grid[i][j + 1]
            for tri in ([a, bb, c], [a, c, d]):
                col = rng.choice(cols)
                col = lighten(col, rng.uniform(0, 0.16)) if rng.random() < 0.5 else darken(col, rng.uniform(0, 0.14))
                out.append((tri, col))
    return None, out


def p_marble(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    out = []
    for i in range(8):
        x, y = x0 - 10, rng.uniform(y0, y1)
        ang = rng.uniform(-0.5, 0.5)
        pts = []
        while x < x1 + 10:
            pts.append((x, y))
            ang += rng.uniform(-0.5, 0.5)
            ang = max(-0.9, min(0.9, ang))
            x += 6 * math.cos(ang)
            y += 6 * math.sin(ang)
        out.append((ribbon(pts, rng.uniform(1.6, 4.5), rng.uniform(0.6, 2.5)), cols[1 + i % (len(cols) - 1)]))
    return None, out


def p_bolts(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    out = []
    glow, core = cols[1], cols[2 % len(cols) or 1]
    paths = []
    for i in range(3):
        y = y0 + (y1 - y0) * (i + 0.5) / 3
        pts, x = [], x0 - 6
        while x < x1 + 6:
            pts.append((x, y + rng.uniform(-9, 9)))
            x += rng.uniform(9, 18)
        paths.append(pts)
        k = rng.randrange(1, len(pts) - 1)
        bx, by = pts[k]
        paths.append([(bx, by), (bx + 10, by + rng.choice((-1, 1)) * 12), (bx + 16, by + rng.choice((-1, 1)) * 20)])
    for pts in paths:
        out.append((ribbon(pts, 7), glow))
    for pts in paths:
        out.append((ribbon(pts, 2.6), core))
    return None, out


def p_scales(b, cols, rng, svg, r=9):
    x0, y0, x1, y1 = b[:4]
    rows = list(frange(y0 - r, y1 + r, r * 0.8))
    out = []
    for j in reversed(range(len(rows))):
        y = rows[j]
        t = j / max(len(rows) - 1, 1)
        base = mix(cols[1], cols[2 % len(cols) or 1], t)
        for x in frange(x0 - r + (r if j % 2 else 0), x1 + r, 2 * r):
            c = lighten(base, rng.uniform(0, 0.12))
            out.append((circle(x, y, r, 16), darken(c, 0.35)))
            out.append((circle(x, y - 1.6, r - 2.2, 16), c))
    return None, out


def p_rays(b, cols, rng, svg):
    x0, y0, x1, y1, cx, cy = b
    reach = x1 - x0
    out = []
    n = 28
    for k in range(n):
        if k % 2:
            continue
        a0, a1 = 2 * math.pi * k / n, 2 * math.pi * (k + 1) / n
        out.append(([(cx, cy), (cx + reach * math.cos(a0), cy + reach * math.sin(a0)),
                     (cx + reach * math.cos(a1), cy + reach * math.sin(a1))], cols[1]))
    for i, r in enumerate((12, 7)):
        out.append((circle(cx, cy, r, 28), cols[min(2 + i, len(cols) - 1)]))
    return None, out


def p_petals(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    out = []
    n = int((x1 - x0) * (y1 - y0) / 520)
    for i in range(n):
        cx, cy, r = rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(6, 11)
        rot = rng.uniform(0, 1.3)
        col = cols[1 + i % max(len(cols) - 2, 1)]
        for k in range(5):
            a = rot + 2 * math.pi * k / 5
            out.append((ellipse(cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a), r * 0.55, r * 0.34, 14, a), col))
        out.append((circle(cx, cy, r * 0.26, 10), cols[-1]))
    return None, out


def p_stars(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    _, out = p_camo(b, cols[:3], rng, svg, size=22)
    for _ in range(int((x1 - x0) * (y1 - y0) / 140)):
        out.append((circle(rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(0.6, 1.4), 6), "#ffffff"))
    for _ in range(int((x1 - x0) * (y1 - y0) / 1800) + 2):
        r = rng.uniform(3.5, 6)
        out.append((star(rng.uniform(x0, x1), rng.uniform(y0, y1), r, r * 0.25, 4), cols[-1]))
    return None, out


def p_frost(b, cols, rng, svg):
    x0, y0, x1, y1 = b[:4]
    out = []
    for i in range(int((x1 - x0) * (y1 - y0) / 600)):
        cx, cy, r = rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(5, 10)
        col = cols[1 + i % (len(cols) - 1)]
        for k in range(3):
            a = math.pi * k / 3 + 0.3
            out.append((ribbon([(cx - r * math.cos(a), cy - r * math.sin(a)), (cx + r * math.cos(a), cy + r * math.sin(a))], 1.8), col))
        out.append((circle(cx, cy, r * 0.28, 6), col))
    return None, out


PATTERNS = {
    "solid": lambda b, cols, rng, svg: (None, []), "twotone": p_twotone, "stripes": p_stripes,
    "chevron": p_chevron, "camo": p_camo, "pixel": p_pixel, "dots": p_dots, "checker": p_checker,
    "waves": p_waves, "fade": p_fade, "hex": p_hex, "tiger": p_tiger, "splatter": p_splatter,
    "leaves": p_leaves, "circuit": p_circuit, "ripple": p_ripple, "flames": p_flames, "shards": p_shards,
    "marble": p_marble, "bolts": p_bolts, "scales": p_scales, "rays": p_rays, "petals": p_petals,
    "stars": p_stars, "frost": p_frost,
}


def frange(a, b, step):
    out = []
    while a < b:
        out.append(a)
        a += step
    return out


# ---------------------------------------------------------------- tile

def weapon_svg(kind, level, pattern, cols, accent, seed):
    parts, details = KINDS[kind]()
    for p in parts:
        if p.role == "finish" and p.tube is None and p.pieces is None and not is_convex(p.pts):
            raise ValueError(f"{kind}: a finish part is not convex and lists no convex pieces")
    polys = [p.pts for p in parts]
    x0, y0, x1, y1 = bounds(polys)
    s = min(280 / (x1 - x0), 158 / (y1 - y0), 1.7)
    ox = 160 - (x0 + x1) / 2 * s
    oy = 114 - (y0 + y1) / 2 * s
    m = (s, 0, 0, s, ox, oy)
    rng = random.Random(seed)
    svg = Svg(TILE_W, TILE_H)
    background(svg, level)

    fparts = [p for p in parts if p.role == "finish"]
    # patterns see the finish area's box plus the middle of its biggest part
    big = max(fparts, key=lambda p: abs(area(p.pts)))
    bx0, by0, bx1, by1 = bounds([transform(big.pts, m)])
    fb = bounds([transform(p.pts, m) for p in fparts]) + ((bx0 + bx1) / 2, (by0 + by1) / 2)
    base, pat = PATTERNS[pattern](fb, cols, rng, svg)
    base = base or cols[0]
    sheen = svg.linear(SHEEN)
    metal, dark = svg.linear(METAL), svg.linear(DARK)
    acc = svg.linear([(0, lighten(accent, 0.18)), (1, darken(accent, 0.3))])

    # one dark outline under every part merges them into a single silhouette
    for p in parts:
        pts = transform(p.pts, m)
        if p.tube:
            svg.line(pts, OUTLINE, p.tube * s + OUTLINE_W)
        else:
            svg.poly(pts, OUTLINE, stroke=OUTLINE, stroke_width=f"{OUTLINE_W:g}", stroke_linejoin="round")
    for p in parts:
        pts = transform(p.pts, m)
        fill = {"finish": base, "accent": acc, "metal": metal, "dark": dark, "grip": dark}[p.role]
        if p.tube:
            svg.line(pts, {"metal": "#5d636c", "dark": "#2a2d33"}.get(p.role, accent), p.tube * s)
            continue
        svg.poly(pts, fill)
        if p.role == "finish" and pat:
            paint_clipped(svg, pat, [transform(q, m) for q in (p.pieces or [p.pts])])
        if p.role == "grip":
            paint_clipped(svg, grip_hatch(bounds([pts])), [pts])
        svg.poly(pts, sheen)
    for d in details:
        pts = transform(d.pts, m)
        op = f"{d.opacity:g}" if d.opacity != 1 else None
        if d.kind == "line":
            svg.line(pts, d.colour, d.width, opacity=op)
        elif d.kind == "poly":
            svg.poly(pts, d.colour, opacity=op)
        else:
            svg.circle(pts[0][0], pts[0][1], d.r * s, d.colour, opacity=op, stroke="#1a1c20",
                       stroke_width="1.2")
    return svg.text()


def grip_hatch(b):
    x0, y0, x1, y1 = b[:4]
    out = []
    for t in frange(x0 - (y1 - y0), x1, 6):
        out.append((ribbon([(t, y1), (t + (y1 - y0), y0)], 1.8), "#4b5059"))
    return out


def paint_clipped(svg, pat, pieces):
    pieces = [grow(q, 0.35) for q in pieces]
    boxes = [bounds([q]) for q in pieces]
    for poly, col in pat:
        px0, py0, px1, py1 = bounds([poly])
        for q, (qx0, qy0, qx1, qy1) in zip(pieces, boxes):
            if px1 < qx0 or px0 > qx1 or py1 < qy0 or py0 > qy1:
                continue
            c = clip(poly, q)
            if len(c) >= 3 and abs(area(c)) > 0.3:
                svg.poly(c, col)


def background(svg, level):
    bright, top, bottom = RARITY[level]
    svg.poly(rect(0, 0, TILE_W, TILE_H), svg.linear([(0, top), (0.55, mix(top, bottom, 0.5)), (1, bottom)]))
    for x in (40, 170):
        svg.poly([(x, 0), (x + 60, 0), (x - 40, TILE_H), (x - 100, TILE_H)], "#ffffff", opacity="0.045")
    if level >= 3:
        # the two rarest levels get a burst of light behind the weapon
        for k in range(0, 24, 2):
            a0, a1 = math.pi * k / 12, math.pi * (k + 1) / 12
            svg.poly([(160, 112), (160 + 260 * math.cos(a0), 112 + 260 * math.sin(a0)),
                      (160 + 260 * math.cos(a1), 112 + 260 * math.sin(a1))], lighten(bright, 0.5), opacity="0.07")
    svg.poly(ellipse(160, 112, 150, 96, 40), svg.radial([(0, lighten(bright, 0.55), 0.6), (0.55, bright, 0.22), (1, bright, 0)]))
    svg.poly(rect(0, TILE_H - 11, TILE_W, 5), svg.linear([(0, bright, 0), (1, bright, 0.45)]))
    svg.poly(rect(0, TILE_H - 6, TILE_W, 6), lighten(bright, 0.15))
