#!/usr/bin/env python3
"""Writes every picture under assets/sprites/, the Chinese versions of the pictures that carry
words under assets/chinese/, plus assets/scenes/catalogue.json and assets/scenes/achievements.json.
Output is the same on every run."""
import json
import math
import os
import random
import sys
import zlib

sys.dont_write_bytecode = True  # keep the tools folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import glyphs
from svgkit import Pen, Svg, circle, clip, darken, ellipse, lighten, num, rect, ribbon, rotate, rrect, star
from weapons import RARITY, weapon_svg

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
INK = "#0d0e12"

MODELS = {
    "P": ("pistol", "Vesk Compact"), "R": ("revolver", "Orrin Six"), "S": ("smg", "Wisp-7"),
    "A": ("rifle", "Torvik"), "L": ("sniper", "Farreach"), "H": ("shotgun", "Brask 12"),
    "M": ("mg", "Anvilhorn"), "K": ("knife", "Ridgeback Knife"), "D": ("dagger", "Needlefang"),
    "C": ("curved", "Crescent Claw"), "X": ("axe", "Cleft Axe"),
}

# Per level: (model letter, finish name, pattern, palette letters: base then pattern colours, accent letter)
CASES = [
    {
        "name": "Cinderfall", "emblem": "flame",
        "theme": ("#c43a1a", "#4a140a", "#ff8a3d", "#e0a640", "#ffb347"),
        "palette": dict(k="#1d1a19", a="#4a423e", g="#8d847e", o="#ff7a1a", r="#d8321e", y="#ffcf3f",
                        m="#6b1912", c="#f1e4cf", b="#a0521c"),
        "levels": [
            [("P", "Ash Drift", "camo", "agk", "k"), ("S", "Soot Lines", "stripes", "kag", "a"),
             ("A", "Charcoal Grid", "pixel", "gak", "k"), ("H", "Kiln Split", "twotone", "abm", "k"),
             ("L", "Smoulder Wave", "waves", "akg", "k"), ("R", "Cinder Dots", "dots", "kbg", "b")],
            [("A", "Hearth Hex", "hex", "kbo", "k"), ("M", "Slagstripe", "tiger", "aok", "k"),
             ("S", "Heat Vent", "chevron", "kro", "a"), ("P", "Spark Spatter", "splatter", "koy", "k"),
             ("H", "Forgeline", "ripple", "mrb", "k")],
            [("A", "Wildblaze", "flames", "kroy", "k"), ("L", "Ember Shard", "shards", "mrob", "k"),
             ("R", "Molten Vein", "marble", "koy", "m"), ("S", "Scorchwash", "fade", "mroy", "k")],
            [("M", "Pyre Crown", "rays", "kroy", "k"), ("A", "Firebird Scale", "scales", "kry", "m")],
            [("K", "Emberglass", "fade", "mroy", "k"), ("X", "Furnace Heart", "shards", "roym", "b")],
        ],
    },
    {
        "name": "Frostvein", "emblem": "snowflake",
        "theme": ("#2f86c8", "#0f2d52", "#9fe0ff", "#d8e6f0", "#bff0ff"),
        "palette": dict(w="#f4fbff", i="#bfe9ff", c="#5cc8f0", b="#1f5fa8", n="#132a4a", s="#8a9bb0",
                        t="#2fb3b0", p="#9db7ff", k="#1b2230"),
        "levels": [
            [("P", "Rimecoat", "camo", "swi", "k"), ("R", "Sleet Stripe", "stripes", "isw", "s"),
             ("S", "Snowfield Grid", "pixel", "wis", "k"), ("H", "Cold Front", "twotone", "wbc", "k"),
             ("A", "Hailstone", "dots", "ncb", "k"), ("L", "Glacial Drift", "waves", "icw", "n"),
             ("M", "Icebox", "checker", "wic", "s")],
            [("A", "Crystal Lattice", "hex", "nci", "k"), ("S", "Hoarfrost", "frost", "nwi", "k"),
             ("P", "Polar Stripe", "tiger", "wnk", "k"), ("L", "Snowblind", "splatter", "bwi", "k")],
            [("R", "Aurora Wash", "fade", "tcp", "n"), ("A", "Icebreaker", "shards", "wicb", "k"),
             ("S", "Frozen Vein", "marble", "iwb", "n")],
            [("L", "Whitegale Heart", "scales", "ncw", "k"), ("M", "Borealis", "ripple", "ntcp", "k")],
            [("D", "Rimebite", "fade", "wicb", "n")],
        ],
    },
    {
        "name": "Thornwild", "emblem": "leaf",
        "theme": ("#3f6b2f", "#17290f", "#9bd14a", "#a8844a", "#c8ff6a"),
        "palette": dict(k="#1b221a", f="#2f4a2a", m="#5f7a3a", l="#a5d13a", b="#6b4a2b", t="#b89a6a",
                        o="#d9a441", r="#9a2f2f", c="#e7e2c6"),
        "levels": [
            [("P", "Undergrowth", "camo", "mfbk", "k"), ("A", "Thicket", "camo", "tmfb", "b"),
             ("H", "Mossback", "twotone", "mfl", "b"), ("S", "Briar Lines", "stripes", "fmk", "k"),
             ("R", "Seedling", "dots", "tbf", "b")],
            [("L", "Canopy", "leaves", "fmlt", "b"), ("M", "Adder Hex", "hex", "kml", "k"),
             ("A", "Heartwood", "ripple", "btk", "b"), ("S", "Thornback", "tiger", "lkf", "k"),
             ("P", "Hedge Pixel", "pixel", "tmfk", "k")],
            [("A", "Venomspray", "splatter", "klr", "k"), ("R", "Rootwork", "circuit", "kol", "b"),
             ("L", "Jade Shard", "shards", "fml", "k"), ("S", "Wildwash", "fade", "flo", "k")],
            [("A", "Grovekeeper", "scales", "kfl", "b"), ("M", "Beastmark", "tiger", "okb", "k")],
            [("C", "Thornhook", "marble", "flcm", "b"), ("X", "Oakcleaver", "ripple", "kboc", "b")],
        ],
    },
    {
        "name": "Tidebreak", "emblem": "wave",
        "theme": ("#167a8c", "#0a2a3f", "#59d4c9", "#e3c98f", "#8ff5ea"),
        "palette": dict(n="#0f2340", d="#16466b", t="#1f9aa6", a="#59d4c9", f="#e9f7f2", c="#ff7f66",
                        s="#e3c98f", k="#10161c", y="#ffd166"),
        "levels": [
            [("P", "Saltwater", "camo", "dtn", "k"), ("R", "Shoreline", "twotone", "sdt", "d"),
             ("S", "Undertow", "stripes", "nda", "k"), ("A", "Reef Grid", "pixel", "tdn", "k"),
             ("H", "Seafoam", "dots", "afd", "d"), ("L", "Swell", "waves", "dtn", "n")],
            [("A", "Coral Cell", "hex", "ncs", "n"), ("M", "Rip Current", "chevron", "dat", "k"),
             ("S", "Kelpwood", "leaves", "dta", "n"), ("P", "Tide Pool", "splatter", "taf", "d")],
            [("A", "Breaker", "ripple", "nadf", "n"), ("L", "Abyssal Drop", "fade", "atdn", "k"),
             ("R", "Pearlshell", "marble", "ftd", "d")],
            [("A", "Deepserpent Scale", "scales", "nta", "k"), ("S", "Sunken Sun", "rays", "dcsy", "n")],
            [("K", "Tidewhirl", "ripple", "natf", "n")],
        ],
    },
    {
        "name": "Sunforge", "emblem": "sun",
        "theme": ("#c98a22", "#4f300a", "#ffd35a", "#7a4f2a", "#ffe27a"),
        "palette": dict(s="#e2c48f", d="#b8875a", b="#7a4f2a", g="#ffc93c", a="#ff9a2e", r="#b3361f",
                        c="#fff1cf", k="#2a1d12", u="#3f6fb5"),
        "levels": [
            [("P", "Dunewalk", "camo", "sdb", "k"), ("A", "Dust Squall", "pixel", "dsb", "k"),
             ("H", "Sun Bleach", "twotone", "csd", "b"), ("L", "Mesa Stripe", "stripes", "drb", "k"),
             ("S", "Trade Route", "checker", "sbd", "k"), ("M", "Heatwave", "waves", "sda", "b")],
            [("R", "Bronzeworks", "hex", "kbd", "k"), ("A", "Scarab", "tiger", "ark", "k"),
             ("P", "Sunspot", "splatter", "kag", "k"), ("S", "Forgemark", "chevron", "bga", "k"),
             ("L", "Lapis Inlay", "circuit", "ugc", "b")],
            [("A", "Solar Flare", "flames", "krag", "k"), ("R", "Goldrush Glow", "fade", "bgc", "k"),
             ("M", "Sandglass", "shards", "sdga", "b")],
            [("A", "Sunforged", "rays", "bgac", "k"), ("L", "Sunking Scale", "scales", "kag", "k")],
            [("D", "Sunspear", "fade", "bgc", "k"), ("C", "Dawnhook", "ripple", "bgca", "k")],
        ],
    },
    {
        "name": "Voidglass", "emblem": "crystal",
        "theme": ("#5a2ab0", "#1a0b3a", "#b98cff", "#39e0ff", "#e03cff"),
        "palette": dict(k="#0d0a16", v="#2a1450", p="#7b3cff", m="#e03cff", c="#39e0ff", w="#f1e8ff",
                        s="#4a4660", g="#9dff5c", l="#b99cff"),
        "levels": [
            [("P", "Shadowdrift", "camo", "svk", "k"), ("R", "Nightline", "stripes", "ksv", "s"),
             ("S", "Static Grid", "pixel", "vsk", "k"), ("A", "Twilight Split", "twotone", "svl", "k"),
             ("H", "Nullspot", "dots", "kvs", "v"), ("L", "Echo Wave", "waves", "vsk", "k"),
             ("M", "Gridlock", "checker", "ksv", "s")],
            [("A", "Hexgate", "hex", "kpm", "k"), ("S", "Synapse", "circuit", "kcm", "k"),
             ("P", "Warpline", "chevron", "vmc", "k"), ("L", "Ion Spray", "splatter", "vcm", "k"),
             ("H", "Phaseshift", "ripple", "kpv", "k")],
            [("A", "Prismatic", "shards", "vpmc", "k"), ("R", "Nebula Drift", "stars", "kvpw", "k"),
             ("S", "Horizon Sink", "fade", "vpm", "k"), ("M", "Plasma Vein", "marble", "kmcp", "v")],
            [("L", "Stareater", "stars", "vpmw", "k"), ("A", "Voidflame", "flames", "kpmc", "k")],
            [("C", "Rift Glass", "shards", "pmcl", "k")],
        ],
    },
    {
        "name": "Stormcall", "emblem": "bolt",
        "theme": ("#3a4a60", "#151b26", "#8aa0bb", "#ffe14a", "#4fd8ff"),
        "palette": dict(k="#15181d", s="#3a4350", g="#7d8896", y="#ffe14a", c="#4fd8ff", w="#eef3f7",
                        n="#1d2f4f", o="#ff9d2e", p="#8f6bff"),
        "levels": [
            [("P", "Overcast", "camo", "gsw", "k"), ("S", "Drizzle Line", "stripes", "sgk", "k"),
             ("A", "Gale Grid", "pixel", "gsk", "k"), ("H", "Thunderhead", "twotone", "snw", "k"),
             ("R", "Raindrop", "dots", "ncg", "s")],
            [("A", "Live Wire", "circuit", "kyc", "s"), ("M", "Warning Line", "chevron", "yk", "k"),
             ("L", "Squall Cell", "hex", "ngc", "k"), ("S", "Static Charge", "splatter", "scy", "k")],
            [("A", "Thunderclap", "bolts", "kcw", "s"), ("R", "Squallfront", "fade", "kncy", "k"),
             ("P", "Arcshard", "shards", "nscy", "k"), ("H", "Downpour", "ripple", "ngc", "k")],
            [("L", "Gale Eye", "bolts", "npy", "k"), ("M", "Eye of the Storm", "rays", "kncwy", "k")],
            [("K", "Stormsteel", "ripple", "sgcw", "k"), ("X", "Skybreaker", "bolts", "ncw", "k")],
        ],
    },
    {
        "name": "Nightbloom", "emblem": "flower",
        "theme": ("#b0186a", "#3a0826", "#ff8cc6", "#d9b26a", "#ff9ad0"),
        "palette": dict(k="#140c12", p="#ff4fa3", r="#c2185b", m="#ff8cc6", v="#6a1b5d", g="#2e7d4f",
                        w="#fff0f6", y="#ffd34f", t="#3b2a3a"),
        "levels": [
            [("P", "Duskveil", "camo", "tvk", "k"), ("S", "Vineline", "stripes", "kvt", "k"),
             ("A", "Rosewood", "twotone", "tvr", "k"), ("H", "Plum Pixel", "pixel", "vtk", "k"),
             ("L", "Pollen Drift", "dots", "tyv", "k"), ("R", "Moonvine", "waves", "ktv", "v")],
            [("A", "Briarcell", "hex", "kvr", "k"), ("M", "Belladusk", "leaves", "kgv", "k"),
             ("S", "Petalfall", "petals", "vmy", "k"), ("P", "Rosestripe", "tiger", "mrk", "k"),
             ("L", "Lilydrip", "splatter", "kpm", "v")],
            [("A", "Blossom Wash", "fade", "vrpm", "k"), ("R", "Orchid Vein", "marble", "vpw", "k"),
             ("S", "Midnight Garden", "petals", "kpmy", "k")],
            [("A", "Rose Regent", "scales", "vpm", "k"), ("L", "Moonflower", "petals", "kwmy", "k")],
            [("D", "Rosethorn", "fade", "rpm", "k")],
        ],
    },
]

LEVEL_KEYS = ["caseWeaponBlue", "caseWeaponPurple", "caseWeaponPink", "caseWeaponRed", "caseWeaponYellow"]
# the price of one key of each case in the store (its buy buttons ask the same)
KEY_PRICES = [8.46, 6.05, 11.27, 8.9, 5.28, 8.15, 7.24, 7.76]
# the conditions from the best, near wear 0, to the most worn: name, upper wear bound, price
# factor; the band of wear 0.35 (an entry kept before drops had a wear) keeps factor 1
CONDITIONS = [("Mint", 0.1, 5.0), ("Clean", 0.25, 1.4), ("Scuffed", 0.45, 1.0), ("Weathered", 0.7, 0.7),
              ("Battered", 1.0, 0.5)]
# the counted variant: name, share of the drops, price factor
TALLIED = ("Tallied", 0.1, 2.0)
PRICES = [(0.03, 0.30), (0.40, 1.50), (2.0, 7.0), (9.0, 30.0), (60.0, 450.0)]

ACHIEVEMENTS = [
    ("Key Turner", "Open 10 cases", 10),
    ("Golden Touch", "Unbox a gold item", 1),
    ("Blue Collector", "Get 25 blue drops", 25),
    ("Seeing Red", "Get 3 red drops", 3),
    ("Case Veteran", "Open 100 cases", 100),
    ("Regular", "Claim 7 days in a row", 7),
    ("Completionist", "Complete a case collection", 1),
    ("Contractor", "Sign 3 trade-up contracts", 3),
    ("Handful", "Open five cases at once 3 times", 3),
    ("Victor", "Win a case battle", 1),
]


def seed_of(text):
    return zlib.crc32(text.encode("utf-8"))


def price(name, level):
    lo, hi = PRICES[level]
    u = random.Random(seed_of(name + "/price")).random()
    return round(lo + (hi - lo) * u ** 1.5, 2)


def write(rel, text):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


# ---------------------------------------------------------------- emblems
# Unit-sized shapes around (0, 0): list of (polygon, "main" | "light" | "dark").

def emblem(kind):
    if kind == "flame":
        outer = Pen(0, -1).curve((0.25, -0.55), (0.78, -0.25), (0.72, 0.3)).curve((0.68, 0.78), (0.34, 1), (0, 1)) \
            .curve((-0.34, 1), (-0.72, 0.78), (-0.72, 0.32)).curve((-0.72, -0.02), (-0.46, -0.2), (-0.4, -0.56)) \
            .curve((-0.2, -0.38), (-0.12, -0.55), (0, -1)).pts
        inner = [(x * 0.5, y * 0.55 + 0.45) for x, y in outer]
        return [(outer, "main"), (inner, "light")]
    if kind == "snowflake":
        out = []
        for k in range(6):
            a = k * math.pi / 3 - math.pi / 2
            arm = [(0, 0), (math.cos(a), math.sin(a))]
            out.append((ribbon(arm, 0.2, 0.12), "main"))
            for s in (-1, 1):
                bx, by = 0.55 * math.cos(a), 0.55 * math.sin(a)
                b = a + s * 0.8
                out.append((ribbon([(bx, by), (bx + 0.34 * math.cos(b), by + 0.34 * math.sin(b))], 0.14, 0.08), "main"))
        out.append((circle(0, 0, 0.24, 6), "light"))
        return out
    if kind == "leaf":
        body = Pen(0, -1.1).curve((0.95, -0.6), (0.9, 0.5), (0, 0.9)).curve((-0.9, 0.5), (-0.95, -0.6), (0, -1.1)).pts
        out = [(rotate(body, 0.6), "main"), (rotate(ribbon([(0, 0.95), (0, -0.8)], 0.1, 0.03), 0.6), "light")]
        for y in (-0.35, 0.05, 0.4):
            for s in (-1, 1):
                out.append((rotate(ribbon([(0, y + 0.18), (s * 0.46, y - 0.12)], 0.08, 0.03), 0.6), "light"))
        return out
    if kind == "wave":
        crest = Pen(-1, 0.75).curve((-0.8, 0.05), (-0.3, -0.8), (0.35, -0.8)).curve((0.8, -0.8), (1.02, -0.4), (0.9, -0.05)) \
            .curve((0.75, 0.25), (0.35, 0.2), (0.38, -0.12)).curve((0.1, -0.1), (-0.25, 0.25), (0.0, 0.75)).pts
        out = [(crest, "main")]
        out.append((ribbon([(-0.92, 0.6), (-0.6, 0.0), (-0.1, -0.55), (0.45, -0.62)], 0.1, 0.04), "light"))
        out.append((ribbon([(x / 10, 0.88 + 0.06 * math.sin(x * 1.3)) for x in range(-10, 11)], 0.14), "light"))
        return out
    if kind == "sun":
        rays = []
        for k in range(12):
            a = k * math.pi / 6
            rays.append(([(0.62 * math.cos(a - 0.2), 0.62 * math.sin(a - 0.2)), (math.cos(a), math.sin(a)),
                          (0.62 * math.cos(a + 0.2), 0.62 * math.sin(a + 0.2))], "main"))
        return rays + [(circle(0, 0, 0.5, 28), "main"), (circle(0, 0, 0.32, 24), "light")]
    if kind == "crystal":
        outline = [(0, -1), (0.5, -0.55), (0.5, 0.45), (0, 1), (-0.5, 0.45), (-0.5, -0.55)]
        return [(outline, "main"), ([(0, -1), (0.5, -0.55), (0, -0.3), (-0.5, -0.55)], "light"),
                ([(0, -0.3), (0.5, -0.55), (0.5, 0.45), (0, 1)], "dark"), ([(-0.5, -0.55), (0, -0.3), (0, 1), (-0.5, 0.45)], "main")]
    if kind == "bolt":
        return [([(0.25, -1), (-0.55, 0.12), (-0.05, 0.12), (-0.3, 1), (0.6, -0.2), (0.08, -0.2), (0.38, -1)], "main"),
                ([(0.25, -1), (0.38, -1), (0.08, -0.2), (-0.02, -0.2)], "light")]
    if kind == "flower":
        out = []
        for k in range(6):
            a = k * math.pi / 3
            out.append((ellipse(0.52 * math.cos(a), 0.52 * math.sin(a), 0.48, 0.3, 20, a), "main"))
        out.append((circle(0, 0, 0.3, 20), "light"))
        return out
    raise ValueError(f"no emblem called {kind}")


def draw_emblem(svg, kind, cx, cy, r, main, light, dark, outline=True):
    shapes = [([(cx + x * r, cy + y * r) for x, y in pts], role) for pts, role in emblem(kind)]
    if outline:
        for pts, _ in shapes:
            svg.poly(pts, INK, stroke=INK, stroke_width="5", stroke_linejoin="round")
    colours = {"main": main, "light": light, "dark": dark}
    for pts, role in shapes:
        svg.poly(pts, colours[role])


# ---------------------------------------------------------------- cases and keys

def outlined(svg, pts, fill, w=5):
    svg.poly(pts, fill, stroke=INK, stroke_width=f"{w:g}", stroke_linejoin="round")


def case_svg(case):
    main, dark, light, trim, glow = case["theme"]
    svg = Svg(256, 256)
    svg.poly(ellipse(128, 124, 124, 112, 48), svg.radial([(0, glow, 0.5), (0.6, glow, 0.16), (1, glow, 0)]))
    svg.poly(ellipse(128, 226, 100, 15, 40), svg.radial([(0, "#000000", 0.5), (1, "#000000", 0)]))
    body = rrect(34, 118, 188, 102, 10)
    lid = Pen(30, 126).line(30, 90).curve((34, 40), (222, 40), (226, 90)).line(226, 126).pts
    outlined(svg, body, svg.linear([(0, main), (1, dark)]), 6)
    for y in (152, 186):
        svg.line([(40, y), (216, y)], "#000000", 3, opacity="0.3")
        svg.line([(40, y + 3), (216, y + 3)], "#ffffff", 1.6, opacity="0.12")
    outlined(svg, lid, svg.linear([(0, lighten(light, 0.1)), (0.5, main), (1, darken(main, 0.2))]), 6)
    svg.line([(46, 80), (96, 60), (160, 60), (210, 80)], "#ffffff", 4, opacity="0.28")
    tg = svg.linear([(0, lighten(trim, 0.35)), (0.5, trim), (1, darken(trim, 0.35))])
    for sx in (54, 184):
        for shape in (lid, body):
            strap = clip(rect(sx, 40, 18, 190), shape)
            svg.poly(strap, tg, stroke=INK, stroke_width="3")
        for y in (98, 142, 200):
            svg.circle(sx + 9, y, 3.2, lighten(trim, 0.5), stroke=INK, stroke_width="1.5")
    for corner in ([(34, 196), (58, 220), (34, 220)], [(222, 196), (198, 220), (222, 220)]):
        outlined(svg, corner, tg, 3)
    svg.poly(rect(40, 127, 176, 4), glow, opacity="0.85")
    outlined(svg, rrect(26, 114, 204, 15, 5), tg, 4)
    svg.circle(128, 128, 52, svg.radial([(0, glow, 0.7), (1, glow, 0)]))
    svg.circle(128, 128, 40, tg, stroke=INK, stroke_width="5")
    svg.circle(128, 128, 32, svg.radial([(0, lighten(dark, 0.15), 1), (1, darken(dark, 0.4), 1)]),
               stroke=darken(trim, 0.4), stroke_width="2")
    draw_emblem(svg, case["emblem"], 128, 128, 23, lighten(glow, 0.2), "#ffffff", darken(main, 0.1), outline=False)
    svg.poly([(122, 180), (134, 180), (131, 194), (125, 194)], INK, opacity="0.7")
    svg.circle(128, 178, 5, INK, opacity="0.7")
    return svg.text()


def key_svg(case):
    main, dark, light, trim, glow = case["theme"]
    svg = Svg(128, 128)
    ang = -0.72
    c = (64, 64)

    def r(pts):
        return rotate(pts, ang, *c)

    metal = svg.linear([(0, lighten(trim, 0.45)), (0.5, trim), (1, darken(trim, 0.4))])
    shaft = r(rrect(46, 58, 66, 12, 4))
    teeth = [r(rect(86, 66, 8, 18)), r(rect(98, 66, 8, 13)), r(rect(104, 66, 8, 20))]
    ring = [(x, y) for x, y in r(circle(34, 64, 19, 28))]
    svg.poly(r(ellipse(64, 64, 60, 44, 40)), svg.radial([(0, glow, 0.4), (1, glow, 0)]))
    for t in teeth:
        outlined(svg, t, metal, 4)
    outlined(svg, shaft, metal, 4)
    svg.line(ring + ring[:1], INK, 18)
    svg.line(ring + ring[:1], svg.linear([(0, light), (1, dark)]), 11)
    svg.line(ring + ring[:1], main, 5)
    outlined(svg, r(rrect(50, 53, 10, 22, 3)), svg.linear([(0, light), (1, dark)]), 4)
    svg.line(r([(62, 61), (108, 61)]), "#ffffff", 2, opacity="0.45")
    gx, gy = r([(34, 64)])[0]
    draw_emblem(svg, case["emblem"], gx, gy, 9, lighten(glow, 0.15), "#ffffff", darken(main, 0.2), outline=False)
    return svg.text()


# ---------------------------------------------------------------- ui icons

def icon_cases():
    svg = Svg(128, 128)
    body = rrect(16, 60, 96, 52, 7)
    lid = Pen(14, 64).line(14, 46).curve((16, 20), (112, 20), (114, 46)).line(114, 64).pts
    outlined(svg, body, svg.linear([(0, "#e0762a"), (1, "#8a3a10")]), 6)
    outlined(svg, lid, svg.linear([(0, "#ffb35a"), (1, "#d8641e")]), 6)
    gold = svg.linear([(0, "#fff0a0"), (1, "#c88a16")])
    outlined(svg, rrect(10, 56, 108, 10, 4), gold, 4)
    outlined(svg, circle(64, 66, 14, 24), gold, 4)
    svg.poly(star(64, 66, 8, 3.5, 4), "#fff8d0")
    svg.line([(30, 38), (64, 28), (98, 38)], "#ffffff", 3.5, opacity="0.4")
    return svg.text()


def icon_store():
    svg = Svg(128, 128)
    outlined(svg, rrect(20, 52, 88, 62, 5), svg.linear([(0, "#f4f1e8"), (1, "#c9c2b0")]), 6)
    outlined(svg, rrect(50, 74, 28, 40, 3), svg.linear([(0, "#5a7ac8"), (1, "#243c7a")]), 4)
    outlined(svg, rrect(28, 64, 16, 16, 2), "#9fd8ff", 3)
    outlined(svg, rrect(84, 64, 16, 16, 2), "#9fd8ff", 3)
    awning = [(12, 30), (116, 30), (120, 54), (8, 54)]
    outlined(svg, awning, "#2fb36a", 6)
    for i in range(5):
        x = 12 + i * 20.8
        svg.poly(clip([(x + 10.4, 30), (x + 20.8, 30), (x + 21.5, 54), (x + 10.4, 54)], awning), "#ffffff")
    for i in range(5):
        outlined(svg, ellipse(20 + i * 22, 56, 11, 7, 16), "#2fb36a" if i % 2 == 0 else "#ffffff", 4)
    outlined(svg, rrect(10, 20, 108, 12, 4), "#1f8a50", 5)
    return svg.text()


def icon_inventory():
    svg = Svg(128, 128)
    blue = svg.linear([(0, "#6f9cff"), (1, "#2a4ab0")])
    svg.line([(44, 36), (44, 18), (84, 18), (84, 36)], INK, 14)
    svg.line([(44, 36), (44, 18), (84, 18), (84, 36)], "#2a4ab0", 7)
    outlined(svg, rrect(22, 30, 84, 86, 18), blue, 6)
    outlined(svg, rrect(34, 68, 60, 36, 8), svg.linear([(0, "#4f7cf0"), (1, "#20388a")]), 5)
    svg.line([(34, 80), (94, 80)], INK, 4)
    outlined(svg, rrect(58, 74, 12, 12, 3), "#ffc93c", 3)
    svg.line([(40, 42), (88, 42)], "#ffffff", 4, opacity="0.35")
    return svg.text()


def icon_profile():
    svg = Svg(128, 128)
    outlined(svg, circle(64, 64, 54, 40), svg.linear([(0, "#a777ff"), (1, "#4a1fa8")]), 6)
    body = Pen(26, 104).curve((30, 74), (98, 74), (102, 104)).curve((90, 116), (38, 116), (26, 104)).pts
    outlined(svg, body, "#f1e8ff", 5)
    outlined(svg, circle(64, 50, 20, 28), "#f1e8ff", 5)
    svg.poly(ellipse(56, 44, 7, 5, 12), "#ffffff", opacity="0.7")
    return svg.text()


def icon_coin():
    svg = Svg(128, 128)
    outlined(svg, circle(64, 64, 54, 44), svg.linear([(0, "#ffe58a"), (1, "#c2850f")]), 6)
    svg.circle(64, 64, 42, svg.linear([(0, "#e8a81c"), (1, "#ffd95a")]), stroke="#9a6408", stroke_width="3")
    outlined(svg, star(64, 66, 28, 12, 5), svg.linear([(0, "#fff6c8"), (1, "#f0b428")]), 4)
    svg.line([(30, 40), (44, 26), (62, 20)], "#ffffff", 5, opacity="0.55")
    return svg.text()


def icon_video():
    svg = Svg(128, 128)
    outlined(svg, rrect(10, 24, 108, 80, 16), svg.linear([(0, "#ff6a6a"), (1, "#b81e3a")]), 6)
    outlined(svg, [(52, 44), (86, 64), (52, 84)], "#ffffff", 5)
    svg.line([(24, 36), (104, 36)], "#ffffff", 4, opacity="0.35")
    return svg.text()


def icon_keybag():
    svg = Svg(128, 128)
    sack = Pen(44, 40).curve((14, 60), (10, 116), (64, 116)).curve((118, 116), (114, 60), (84, 40)).pts
    outlined(svg, sack, svg.linear([(0, "#d6a060"), (1, "#7a4a22")]), 6)
    outlined(svg, [(40, 24), (88, 24), (78, 42), (50, 42)], "#b07838", 5)
    outlined(svg, rrect(42, 38, 44, 9, 4), "#e04848", 4)
    gold = svg.linear([(0, "#fff0a0"), (1, "#d09418")])
    ring = circle(52, 80, 11, 24)
    svg.line(ring + ring[:1], INK, 13)
    svg.line(ring + ring[:1], gold, 7)
    outlined(svg, rrect(62, 76, 30, 8, 3), gold, 3)
    outlined(svg, rect(80, 82, 6, 10), gold, 3)
    outlined(svg, rect(88, 82, 5, 7), gold, 3)
    svg.line([(32, 66), (38, 56)], "#ffffff", 4, opacity="0.4")
    return svg.text()


def icon_check():
    svg = Svg(128, 128)
    outlined(svg, circle(64, 64, 54, 40), svg.linear([(0, "#5ee07a"), (1, "#168a3a")]), 6)
    tick = [(34, 66), (54, 86), (94, 42)]
    svg.line(tick, INK, 22)
    svg.line(tick, "#ffffff", 13)
    return svg.text()


def logo_svg():
    svg = Svg(512, 512)
    cx, cy = 256, 256
    svg.poly(circle(cx, cy, 250, 64), svg.radial([(0, "#ffd86a", 0.45), (0.7, "#ff9a2e", 0.12), (1, "#ff9a2e", 0)]))
    for k in range(16):
        a = k * math.pi / 8
        svg.poly([(cx, cy), (cx + 250 * math.cos(a - 0.07), cy + 250 * math.sin(a - 0.07)),
                  (cx + 250 * math.cos(a + 0.07), cy + 250 * math.sin(a + 0.07))], "#fff4c0", opacity="0.12")
    outlined(svg, circle(cx, cy, 200, 72), svg.linear([(0, "#2a2f3c"), (1, "#0e1016")]), 10)
    for i, (bright, _, _) in enumerate(RARITY):
        a0 = -math.pi / 2 + i * 2 * math.pi / 5 + 0.06
        a1 = a0 + 2 * math.pi / 5 - 0.12
        outer = [(cx + 186 * math.cos(a0 + (a1 - a0) * t / 16), cy + 186 * math.sin(a0 + (a1 - a0) * t / 16)) for t in range(17)]
        inner = [(cx + 154 * math.cos(a1 - (a1 - a0) * t / 16), cy + 154 * math.sin(a1 - (a1 - a0) * t / 16)) for t in range(17)]
        outlined(svg, outer + inner, svg.linear([(0, lighten(bright, 0.3)), (1, darken(bright, 0.2))]), 5)
    svg.poly(circle(cx, cy + 20, 140, 48), svg.radial([(0, "#ffe27a", 0.6), (1, "#ffe27a", 0)]))
    gold = svg.linear([(0, "#fff0a0"), (0.5, "#f0b428"), (1, "#a86a08")])
    lid = [(180, 262), (332, 262), (344, 186), (168, 186)]
    outlined(svg, lid, svg.linear([(0, "#5a2208"), (1, "#9a4012")]), 8)
    outlined(svg, rrect(160, 176, 192, 18, 6), gold, 6)
    for sx in (196, 300):
        svg.poly(clip(rect(sx, 186, 16, 80), lid), gold, stroke=INK, stroke_width="4")
    for a in (-2.25, -1.9, -1.57, -1.24, -0.89):
        svg.poly([(cx - 30, 270), (cx + 30, 270), (cx + 170 * math.cos(a + 0.1), 270 + 170 * math.sin(a + 0.1)),
                  (cx + 170 * math.cos(a - 0.1), 270 + 170 * math.sin(a - 0.1))], "#fff1b0", opacity="0.35")
    outlined(svg, rrect(166, 276, 180, 94, 10), svg.linear([(0, "#e0762a"), (1, "#7a300c")]), 8)
    outlined(svg, [(176, 280), (336, 280), (326, 258), (186, 258)], svg.linear([(0, "#fffbe0"), (1, "#ffc83a")]), 6)
    outlined(svg, rrect(156, 272, 200, 18, 6), gold, 6)
    for sx in (190, 306):
        outlined(svg, rect(sx, 290, 16, 80), gold, 4)
    outlined(svg, circle(cx, 318, 26, 32), gold, 6)
    svg.poly(star(cx, 318, 16, 6, 4), "#fff8d0")
    for x, y, r in ((cx - 70, 200, 10), (cx + 60, 170, 13), (cx + 4, 140, 8)):
        svg.poly(star(x, y, r, r * 0.3, 4), "#ffffff")
    outlined(svg, [(226, 30), (286, 30), (256, 84)], svg.linear([(0, "#fff0a0"), (1, "#f0a818")]), 8)
    for x, y, r in ((120, 150, 14), (396, 170, 11), (380, 360, 9), (136, 372, 10)):
        svg.poly(star(x, y, r, r * 0.3, 4), "#fff6cf")
    return svg.text()


# ---------------------------------------------------------------- achievements and ranks

def glyph(svg, kind, cx, cy, r):
    white = "#ffffff"
    if kind == "key":
        ring = circle(cx - r * 0.45, cy - r * 0.1, r * 0.38, 24)
        svg.line(ring + ring[:1], INK, r * 0.34)
        svg.line(ring + ring[:1], white, r * 0.18)
        outlined(svg, rect(cx - r * 0.1, cy - r * 0.2, r * 0.95, r * 0.2), white, 3)
        outlined(svg, rect(cx + r * 0.5, cy, r * 0.16, r * 0.35), white, 3)
        outlined(svg, rect(cx + r * 0.72, cy, r * 0.14, r * 0.25), white, 3)
    elif kind == "star":
        outlined(svg, star(cx, cy, r, r * 0.45, 5), white, 4)
    elif kind == "gem":
        g = [(cx - r * 0.8, cy - r * 0.3), (cx - r * 0.4, cy - r * 0.75), (cx + r * 0.4, cy - r * 0.75),
             (cx + r * 0.8, cy - r * 0.3), (cx, cy + r * 0.85)]
        outlined(svg, g, white, 4)
        svg.poly([(cx - r * 0.8, cy - r * 0.3), (cx + r * 0.8, cy - r * 0.3), (cx, cy + r * 0.85)], "#000000", opacity="0.15")
        svg.line([(cx - r * 0.8, cy - r * 0.3), (cx + r * 0.8, cy - r * 0.3)], INK, 2.5, opacity="0.5")
    elif kind == "flame":
        draw_emblem(svg, "flame", cx, cy, r, white, "#ffe0d0", white)
    elif kind == "chest":
        outlined(svg, rrect(cx - r * 0.85, cy - r * 0.1, r * 1.7, r * 0.85, 4), white, 4)
        outlined(svg, Pen(cx - r * 0.9, cy - r * 0.05).line(cx - r * 0.9, cy - r * 0.4)
                 .curve((cx - r * 0.8, cy - r * 0.85), (cx + r * 0.8, cy - r * 0.85), (cx + r * 0.9, cy - r * 0.4))
                 .line(cx + r * 0.9, cy - r * 0.05).pts, white, 4)
        svg.circle(cx, cy, r * 0.16, INK, opacity="0.6")


def medal_svg(colour, kind):
    svg = Svg(192, 192)
    bright = colour
    svg.poly(circle(96, 100, 92, 48), svg.radial([(0, bright, 0.35), (1, bright, 0)]))
    for s in (-1, 1):
        tail = [(96 + s * 6, 60), (96 + s * 44, 60), (96 + s * 56, 170), (96 + s * 40, 156), (96 + s * 26, 176), (96 + s * 8, 90)]
        outlined(svg, tail, darken(bright, 0.2 if s < 0 else 0.35), 5)
        svg.poly(ribbon([(96 + s * 30, 64), (96 + s * 40, 150)], 5), "#ffffff", opacity="0.3")
    outlined(svg, circle(96, 84, 58, 48), svg.linear([(0, "#fff0a0"), (0.5, "#e8b030"), (1, "#9a6408")]), 6)
    svg.circle(96, 84, 47, svg.linear([(0, lighten(bright, 0.3)), (1, darken(bright, 0.35))]), stroke=INK, stroke_width="3")
    glyph(svg, kind, 96, 84, 28)
    svg.line([(60, 56), (76, 40), (96, 34)], "#ffffff", 5, opacity="0.5")
    return svg.text()


def trophy_svg(colour, kind, laurels):
    svg = Svg(192, 192)
    bright = colour
    svg.poly(circle(96, 90, 92, 48), svg.radial([(0, bright, 0.4), (1, bright, 0)]))
    body = svg.linear([(0, lighten(bright, 0.45)), (0.5, bright), (1, darken(bright, 0.4))])
    if laurels:
        for s in (-1, 1):
            for k in range(7):
                a = math.pi / 2 + s * (0.45 + k * 0.33)
                x, y = 96 + 78 * math.cos(a), 96 + 74 * math.sin(a)
                leaf = ellipse(x, y, 13, 6, 16, a + s * math.pi / 2 + s * 0.5)
                outlined(svg, leaf, "#5fc46a" if k % 2 else "#3a9a4a", 3)
    for s in (-1, 1):
        handle = [(96 + s * 40, 44), (96 + s * 62, 48), (96 + s * 60, 78), (96 + s * 32, 96)]
        svg.line(handle, INK, 16)
        svg.line(handle, darken(bright, 0.1), 8)
    cup = Pen(48, 34).line(144, 34).curve((144, 92), (124, 112), (96, 114)).curve((68, 112), (48, 92), (48, 34)).pts
    outlined(svg, cup, body, 6)
    outlined(svg, [(86, 112), (106, 112), (110, 140), (82, 140)], darken(bright, 0.2), 5)
    outlined(svg, rrect(64, 138, 64, 16, 4), body, 5)
    outlined(svg, rrect(54, 152, 84, 20, 5), svg.linear([(0, "#4a4f5a"), (1, "#1c1e24")]), 5)
    svg.poly(rrect(80, 158, 32, 8, 2), "#e8b030")
    outlined(svg, rrect(44, 28, 104, 12, 5), lighten(bright, 0.2), 5)
    glyph(svg, kind, 96, 70, 24)
    svg.line([(60, 44), (64, 80), (80, 100)], "#ffffff", 5, opacity="0.45")
    return svg.text()


RANK_METALS = [("#e0a070", "#a0562a", "#5a2a10"), ("#f4f7fa", "#a8b2be", "#4e5866"),
               ("#fff0a0", "#f0b428", "#8a5a06"), ("#e8fcff", "#5cd8f0", "#1a5a9a")]


def rank_svg(level):
    svg = Svg(192, 192)
    hi, mid, lo = RANK_METALS[level]
    metal = svg.linear([(0, hi), (0.5, mid), (1, lo)])
    svg.poly(circle(96, 96, 92, 48), svg.radial([(0, mid, 0.35 + level * 0.1), (1, mid, 0)]))
    if level >= 2:
        for s in (-1, 1):
            for k in range(4):
                y = 60 + k * 20
                feather = [(96 + s * 44, y), (96 + s * (88 - k * 8), y - 10 + k * 2), (96 + s * (84 - k * 10), y + 8), (96 + s * 44, y + 16)]
                outlined(svg, feather, svg.linear([(0, hi), (1, mid)]), 4)
    if level == 3:
        gem = [(96, 16), (150, 70), (96, 178), (42, 70)]
        outlined(svg, gem, metal, 6)
        svg.poly([(96, 16), (150, 70), (96, 82), (42, 70)], "#ffffff", opacity="0.35")
        svg.poly([(96, 82), (150, 70), (96, 178)], "#000000", opacity="0.18")
        svg.line([(42, 70), (96, 82), (150, 70)], INK, 3, opacity="0.5")
        svg.line([(96, 82), (96, 178)], INK, 3, opacity="0.4")
        for x, y, r in ((66, 40, 9), (132, 112, 7), (112, 30, 5)):
            svg.poly(star(x, y, r, r * 0.3, 4), "#ffffff")
        return svg.text()
    shield = Pen(42, 34).line(150, 34).line(150, 96).curve((150, 140), (120, 164), (96, 176)) \
        .curve((72, 164), (42, 140), (42, 96)).pts
    outlined(svg, shield, metal, 6)
    inner = [(96 + (x - 96) * 0.8, 44 + (y - 34) * 0.8) for x, y in shield]
    svg.poly(inner, svg.linear([(0, darken(mid, 0.25)), (1, darken(lo, 0.35))]), stroke=darken(lo, 0.4), stroke_width="2")
    for k in range(level + 1):
        y = 104 + k * 20 - level * 10
        chev = [(62, y - 12), (96, y + 8), (130, y - 12)]
        svg.line(chev, INK, 17)
        svg.line(chev, hi, 9)
    if level >= 1:
        outlined(svg, star(96, 64 - level * 2, 14 + level * 2, 6 + level, 5), svg.linear([(0, "#ffffff"), (1, hi)]), 4)
    svg.line([(52, 42), (52, 96)], "#ffffff", 4, opacity="0.4")
    return svg.text()


# ---------------------------------------------------------------- pictures with words
# Words are glyph outlines of the CJK font (it has Latin letters too), drawn as paths; a stroke
# in the fill colour thickens the regular face into a bold one.

TAGLINE = {"en": "OPEN · ROLL · KEEP", "zh": "开箱 · 转动 · 收藏"}
OPEN_WORD = {"en": "OPEN", "zh": "打开"}
BUTTON_SIZE = (230, 118)  # the case entry's open button
# state: (face top, face bottom, word colour, word drop in pixels)
BUTTON_STATES = {
    "": ("#ffd36a", "#f0a51e", "#231800", 0),
    "_hover": ("#ffe28f", "#f7b73a", "#231800", 0),
    "_pressed": ("#e89a1a", "#c47a0c", "#1a1200", 3),
    "_disabled": ("#6b7183", "#4a4f5e", "#2a2d36", 0),
}


def words(svg, font, text, cx, baseline, size, fill, bold=0.0, spacing=0.0, **kw):
    d = glyphs.text_d(font, text, cx, baseline, size, spacing)
    if bold:
        svg.add("path", d=d, fill=fill, stroke=fill, stroke_width=num(size * bold), stroke_linejoin="round", **kw)
    else:
        svg.add("path", d=d, fill=fill, **kw)


def title_svg(font, lang):
    """The title logo: the product name, a bar of the five rarity colours and the tagline."""
    svg = Svg(1024, 320)
    svg.poly(ellipse(512, 150, 500, 150, 64), svg.radial([(0, "#ffd86a", 0.22), (1, "#ffd86a", 0)]))
    name = "caseroll"
    # the ink outline first, then the gold face on top, so the outline only shows outside
    words(svg, font, name, 512, 176, 184, INK, bold=0.16)
    words(svg, font, name, 512, 176, 184, svg.linear([(0, "#fff0a0"), (0.55, "#f0b429"), (1, "#b8760a")]), bold=0.06)
    for i, (bright, _, _) in enumerate(RARITY):
        outlined(svg, rrect(222 + i * 118, 208, 106, 12, 6), bright, 3)
    words(svg, font, TAGLINE[lang], 512, 290, 54, "#c9d2e3", bold=0.03, spacing=0.08)
    return svg.text()


def button_svg(font, lang, state):
    top, bottom, ink, drop = BUTTON_STATES[state]
    w, h = BUTTON_SIZE
    svg = Svg(w, h)
    svg.poly(rrect(2, 2, w - 4, h - 4, 28, 8), svg.linear([(0, top), (1, bottom)]), stroke=INK, stroke_width="4")
    svg.poly(rrect(14, 10 + drop, w - 28, 22, 11, 6), "#ffffff", opacity="0.18")
    words(svg, font, OPEN_WORD[lang], w / 2, h / 2 + 16 + drop, 46, ink, bold=0.05)
    return svg.text()


def word_pictures():
    """English pictures under sprites/ui/; their Chinese versions as the language manager finds
    them: an image's picture under the same name in "chinese/UI 2.0/2.0", a button's swap picture
    (highlighted, pressed, disabled) under name_width_height in "chinese/UI 2.0"."""
    font = glyphs.Font(glyphs.CJK_FONT)
    w, h = BUTTON_SIZE
    for lang, image_folder, swap_folder in (("en", "sprites/ui", "sprites/ui"),
                                            ("zh", "chinese/UI 2.0/2.0", "chinese/UI 2.0")):
        write(f"{image_folder}/title.svg", title_svg(font, lang))
        for state in BUTTON_STATES:
            name = "btn_open" + state
            if lang == "en":
                write(f"sprites/ui/{name}.svg", button_svg(font, lang, state))
            elif not state:
                write(f"{image_folder}/{name}.svg", button_svg(font, lang, state))
            else:
                write(f"{swap_folder}/{name}_{w}_{h}.svg", button_svg(font, lang, state))


# ---------------------------------------------------------------- main

SPRITE_FOLDERS = ["sprites/" + f for f in ("weapons", "cases", "keys", "ui", "achievements", "ranks")] + [
    "chinese/Textures", "chinese/Textures/LevelIcon", "chinese/UI 2.0", "chinese/UI 2.0/2.0"]


def wear_range(level, wi):
    """The wear values a weapon's drops come with, where not all of [0, 1): a case's first
    blue weapon never comes in the best condition, its gold ones never in the worst."""
    if level == 0 and wi == 0:
        return {"wearLow": 0.1}
    if level == 4:
        return {"wearHigh": 0.7}
    return {}


def main():
    # start from empty folders so a picture dropped from the tables does not linger
    for folder in SPRITE_FOLDERS:
        path = os.path.join(ASSETS, folder)
        if os.path.isdir(path):
            for name in os.listdir(path):
                if name.endswith(".svg"):
                    os.remove(os.path.join(path, name))
    catalogue = []
    for ci, case in enumerate(CASES):
        pal = case["palette"]
        record = {"caseName": case["name"], "caseImage": f"sprites/cases/case{ci}.svg",
                  "caseKeyImage": f"sprites/keys/key{ci}.svg", "keyPrice": KEY_PRICES[ci]}
        for level, entries in enumerate(case["levels"]):
            items = []
            for wi, (model, finish, pattern, cols, accent) in enumerate(entries):
                kind, model_name = MODELS[model]
                name = f"{model_name} | {finish}"
                rel = f"sprites/weapons/c{ci}_l{level}_w{wi}.svg"
                write(rel, weapon_svg(kind, level, pattern, [pal[c] for c in cols], pal[accent], seed_of(name)))
                items.append({"itemName": name, "itemPrice": price(name, level), "itemSprite": rel,
                              **wear_range(level, wi)})
            record[LEVEL_KEYS[level]] = items
        write(f"sprites/cases/case{ci}.svg", case_svg(case))
        write(f"sprites/keys/key{ci}.svg", key_svg(case))
        catalogue.append(record)
    conditions = [{"name": n, "below": b, "priceFactor": f} for n, b, f in CONDITIONS]
    tallied = dict(zip(("name", "share", "priceFactor"), TALLIED))
    write("scenes/catalogue.json", json.dumps({"conditions": conditions, "tallied": tallied, "cases": catalogue},
                                              indent=2, ensure_ascii=False) + "\n")

    ui = {"tab_cases": icon_cases, "tab_store": icon_store, "tab_inventory": icon_inventory,
          "tab_profile": icon_profile, "coin": icon_coin, "video": icon_video, "keybag": icon_keybag,
          "check": icon_check, "logo": logo_svg}
    for name, fn in ui.items():
        write(f"sprites/ui/{name}.svg", fn())
    word_pictures()

    ach_art = [medal_svg(RARITY[1][0], "key"), trophy_svg(RARITY[4][0], "star", False), medal_svg(RARITY[0][0], "gem"),
               medal_svg(RARITY[3][0], "flame"), trophy_svg(RARITY[2][0], "chest", True),
               medal_svg(RARITY[2][0], "star"), trophy_svg(RARITY[3][0], "gem", True),
               medal_svg(RARITY[4][0], "chest"), None, trophy_svg(RARITY[3][0], "flame", True)]
    records = []
    for i, ((title, desc, count), art) in enumerate(zip(ACHIEVEMENTS, ach_art)):
        if art:  # None: a picture made apart from this script, which stays as it is
            write(f"sprites/achievements/ach{i}.svg", art)
        records.append({"achievName": title, "achievDescription": desc,
                        "achievImage": f"sprites/achievements/ach{i}.svg", "forCompleteCount": count})
    write("scenes/achievements.json", json.dumps(records, indent=2, ensure_ascii=False) + "\n")
    for i in range(4):
        write(f"sprites/ranks/rank{i}.svg", rank_svg(i))


if __name__ == "__main__":
    main()
