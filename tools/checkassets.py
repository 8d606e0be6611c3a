#!/usr/bin/env python3
"""Checks the generated content against what the game can load: catalogue and
achievement records, price bands, that every referenced picture exists, that
SVGs use only what the game's rasteriser draws, and the sound formats.
Prints each problem and exits non-zero if there is any."""
import json
import os
import re
import sys
import wave
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
NS = "{http://www.w3.org/2000/svg}"
ALLOWED = {"svg", "defs", "g", "path", "rect", "circle", "ellipse", "polygon", "line",
           "linearGradient", "radialGradient", "stop"}
GRADIENT_COORDS = ("x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy")
LEVEL_KEYS = ["caseWeaponBlue", "caseWeaponPurple", "caseWeaponPink", "caseWeaponRed", "caseWeaponYellow"]
LEVEL_COUNTS = [(5, 7), (4, 5), (3, 4), (2, 2), (1, 2)]
PRICES = [(0.03, 0.30), (0.40, 1.50), (2.0, 7.0), (9.0, 30.0), (60.0, 450.0)]
SIZES = {"weapons": (320, 240), "cases": (256, 256), "keys": (128, 128), "achievements": (192, 192),
         "ranks": (192, 192), "ui": (128, 128)}
BUTTON = (230, 118)
LARGE_UI = {"logo.svg": (512, 512), "title.svg": (1024, 320), "btn_open.svg": BUTTON, "btn_open_hover.svg": BUTTON,
            "btn_open_pressed.svg": BUTTON, "btn_open_disabled.svg": BUTTON}
# Pictures that carry words, and how the language manager finds each one's Chinese version:
# an image's picture by its own name in "chinese/UI 2.0/2.0", a button's swap picture by
# name_width_height in any of the four folders.
WORDED_IMAGES = ["title", "btn_open"]
WORDED_SWAPS = ["btn_open_hover", "btn_open_pressed", "btn_open_disabled"]
CHINESE_FOLDERS = ["chinese/Textures", "chinese/Textures/LevelIcon", "chinese/UI 2.0", "chinese/UI 2.0/2.0"]
PRODUCT_NAME = "caseroll"
PHRASE_ROW = re.compile(r'\{"((?:[^"\\]|\\["\\])*)","((?:[^"\\]|\\["\\])*)","((?:[^"\\]|\\["\\])*)"\},')
SCENE_TEXT = re.compile(r'"text"\s*:\s*("(?:[^"\\]|\\.)*")')
SOUNDS = {"ButtonSound.wav": 0.06, "Info.wav": 0.25, "Roll.wav": 0.035, "OpenCase.wav": 0.9, "DropRed.wav": 1.2,
          "DropGold.wav": 1.6}


def check_svg(path, size, problems):
    rel = os.path.relpath(path, ASSETS)
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        problems.append(f"{rel}: not well-formed XML: {e}")
        return
    w, h = size
    vb = f"0 0 {w} {h}"
    if (root.get("width"), root.get("height"), root.get("viewBox")) != (str(w), str(h), vb):
        problems.append(f"{rel}: width/height/viewBox are {root.get('width')}/{root.get('height')}/"
                        f"{root.get('viewBox')}, want {w}/{h}/{vb}")
    ids = set()
    for el in root.iter():
        tag = el.tag.replace(NS, "")
        if tag not in ALLOWED:
            problems.append(f"{rel}: <{tag}> is not drawn by the game's SVG renderer")
        if el.get("id"):
            ids.add(el.get("id"))
        if el.get("style") is not None or el.get("filter") or el.get("mask") or el.get("clip-path"):
            problems.append(f"{rel}: <{tag}> uses style, filter, mask or clip-path")
        if tag.endswith("Gradient"):
            for a in GRADIENT_COORDS:
                v = el.get(a)
                if v is not None and not v.endswith("%"):
                    problems.append(f"{rel}: gradient {el.get('id')} has {a}=\"{v}\", not a percentage")
    for el in root.iter():
        for a in ("fill", "stroke"):
            m = re.fullmatch(r"url\(#(.+)\)", el.get(a) or "")
            if m and m.group(1) not in ids:
                problems.append(f"{rel}: {a} refers to missing gradient {m.group(1)}")


def svg_size(path):
    root = ET.parse(path).getroot()
    return int(root.get("width")), int(root.get("height"))


def check_chinese(problems):
    """Every Chinese picture replaces an English one of the same size, and every picture with
    words has its Chinese version where the language manager looks."""
    originals = {os.path.splitext(name)[0]: svg_size(os.path.join(ASSETS, "sprites/ui", name))
                 for name in os.listdir(os.path.join(ASSETS, "sprites/ui"))}
    found = {}
    for folder in CHINESE_FOLDERS:
        path = os.path.join(ASSETS, folder)
        for name in sorted(os.listdir(path)) if os.path.isdir(path) else []:
            full = os.path.join(path, name)
            if os.path.isdir(full):
                continue
            stem, ext = os.path.splitext(name)
            if ext != ".svg":
                problems.append(f"{folder}/{name}: pictures are SVG files")
                continue
            found.setdefault(stem, folder)
            if folder == "chinese/UI 2.0/2.0" and stem in originals:
                original, want = stem, originals[stem]
            else:
                m = re.fullmatch(r"(.+)_(\d+)_(\d+)", stem)
                original, want = (m.group(1), (int(m.group(2)), int(m.group(3)))) if m else (stem, None)
                if original not in originals:
                    problems.append(f"{folder}/{name}: replaces no picture under sprites/ui")
                    continue
            check_svg(full, want or originals[original], problems)
            if want and originals[original] != want:
                problems.append(f"{folder}/{name}: sprites/ui/{original}.svg is {originals[original]}, not {want}")
    for stem in WORDED_IMAGES:
        if found.get(stem) != "chinese/UI 2.0/2.0":
            problems.append(f"sprites/ui/{stem}.svg carries words but chinese/UI 2.0/2.0/{stem}.svg is missing")
    for stem in WORDED_SWAPS:
        w, h = originals.get(stem, (0, 0))
        if f"{stem}_{w}_{h}" not in found:
            problems.append(f"sprites/ui/{stem}.svg carries words but no Chinese folder holds {stem}_{w}_{h}.svg")


def check_catalogue(problems):
    with open(os.path.join(ASSETS, "scenes", "catalogue.json"), encoding="utf-8") as f:
        catalogue = json.load(f)
    if list(catalogue) != ["conditions", "tallied", "cases"]:
        problems.append(f"catalogue: members {list(catalogue)}, want conditions, tallied and cases")
        return
    for condition in catalogue["conditions"]:
        if list(condition) != ["name", "below", "priceFactor"]:
            problems.append(f"catalogue: condition fields {list(condition)}")
    if list(catalogue["tallied"]) != ["name", "share", "priceFactor"]:
        problems.append(f"catalogue: tallied fields {list(catalogue['tallied'])}")
    cases = catalogue["cases"]
    if len(cases) < 8:
        problems.append(f"catalogue: {len(cases)} cases, want at least 8")
    names, sprites = set(), []
    for case in cases:
        want = ["caseName", "caseImage", "caseKeyImage", "keyPrice"] + LEVEL_KEYS
        if list(case) != want:
            problems.append(f"catalogue: case {case.get('caseName')} has fields {list(case)}, want {want}")
            continue
        sprites += [case["caseImage"], case["caseKeyImage"]]
        for level, key in enumerate(LEVEL_KEYS):
            lo, hi = LEVEL_COUNTS[level]
            items = case[key]
            if not lo <= len(items) <= hi:
                problems.append(f"catalogue: {case['caseName']} {key} has {len(items)} items, want {lo} to {hi}")
            for item in items:
                if list(item)[:3] != ["itemName", "itemPrice", "itemSprite"] or not set(list(item)[3:]) <= {"wearLow", "wearHigh"}:
                    problems.append(f"catalogue: item fields {list(item)}")
                    continue
                name, price = item["itemName"], item["itemPrice"]
                if name in names:
                    problems.append(f"catalogue: {name} appears twice")
                names.add(name)
                if not re.fullmatch(r"[^|]+ \| [^|]+", name):
                    problems.append(f"catalogue: {name!r} is not 'Model | Finish'")
                pl, ph = PRICES[level]
                if not (pl <= price <= ph and round(price, 2) == price):
                    problems.append(f"catalogue: {name} costs {price}, want {pl} to {ph} with two decimals")
                sprites.append(item["itemSprite"])
    for rel in sprites:
        if not os.path.isfile(os.path.join(ASSETS, rel)):
            problems.append(f"catalogue: {rel} does not exist")


def check_achievements(problems):
    with open(os.path.join(ASSETS, "scenes", "achievements.json"), encoding="utf-8") as f:
        recs = json.load(f)
    if len(recs) != 10:
        problems.append(f"achievements: {len(recs)} records, want 10")
    for r in recs:
        if list(r) != ["achievName", "achievDescription", "achievImage", "forCompleteCount"]:
            problems.append(f"achievements: fields {list(r)}")
            continue
        if not os.path.isfile(os.path.join(ASSETS, r["achievImage"])):
            problems.append(f"achievements: {r['achievImage']} does not exist")
        # font size 34 averages about 19 units a character; rows are 600 wide
        for text in (r["achievName"], r["achievDescription"]):
            if len(text) * 19 > 600:
                problems.append(f"achievements: {text!r} is too long for its row")
        if not (isinstance(r["forCompleteCount"], int) and r["forCompleteCount"] > 0):
            problems.append(f"achievements: {r['achievName']} target {r['forCompleteCount']!r}")
    if len(recs) == 10 and recs[4]["forCompleteCount"] <= recs[0]["forCompleteCount"]:
        problems.append("achievements: the long opening goal is not above the first one")


def check_sounds(problems):
    for name, seconds in SOUNDS.items():
        path = os.path.join(ASSETS, "sounds", name)
        if not os.path.isfile(path):
            problems.append(f"sounds: {name} missing")
            continue
        with wave.open(path) as w:
            fmt = (w.getnchannels(), w.getsampwidth(), w.getframerate())
            length = w.getnframes() / w.getframerate()
        if fmt != (1, 2, 44100):
            problems.append(f"sounds: {name} is channels/bytes/rate {fmt}, want (1, 2, 44100)")
        if abs(length - seconds) > seconds * 0.25:
            problems.append(f"sounds: {name} lasts {length:.3f} s, want about {seconds} s")


def read_phrases(problems):
    """The phrase table's rows; the game reads the same form (one row a line, blank lines skipped)."""
    rows = []
    with open(os.path.join(ASSETS, "localisation", "phrases.txt"), encoding="utf-8", newline="") as f:
        for number, line in enumerate(f.read().split("\n"), 1):
            line = line.removesuffix("\r")
            if not line:
                continue
            m = PHRASE_ROW.fullmatch(line)
            if not m:
                problems.append(f"phrases.txt:{number}: not a row of the form {{\"1.0\",\"中文\",\"English\"}},")
                continue
            row = [re.sub(r"\\(.)", r"\1", cell) for cell in m.groups()]
            if row[0] != "1.0" or not row[1] or not row[2]:
                problems.append(f"phrases.txt:{number}: first field not 1.0 or an empty text")
            rows.append(row)
    if len(rows) < 155:
        problems.append(f"phrases.txt: {len(rows)} rows, want the 155 fixed ones and the game's own")
    return rows


def shown_texts():
    """Every text the scenes and their content put on screen, except numbers, money and the product name."""
    texts = set()
    for folder, _, names in os.walk(os.path.join(ASSETS, "scenes")):
        for name in names:
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                texts.update(json.loads(m.group(1)) for m in SCENE_TEXT.finditer(f.read()))
    with open(os.path.join(ASSETS, "scenes", "achievements.json"), encoding="utf-8") as f:
        for r in json.load(f):
            texts.update((r["achievName"], r["achievDescription"]))
    with open(os.path.join(ASSETS, "scenes", "catalogue.json"), encoding="utf-8") as f:
        catalogue = json.load(f)
        texts.update(c["name"] for c in catalogue["conditions"])
        texts.add(catalogue["tallied"]["name"])
        for case in catalogue["cases"]:
            # the case list shows the name followed by the word for chest
            texts.update((case["caseName"], case["caseName"] + " 宝箱"))
            texts.update(item["itemName"] for key in LEVEL_KEYS for item in case[key])
    return {t for t in texts if t != PRODUCT_NAME and not re.fullmatch(r"[\d\s.+\-/$]*", t)}


def check_phrases(problems):
    english = {row[2] for row in read_phrases(problems)}
    for text in sorted(shown_texts() - english):
        problems.append(f"phrases.txt: no row translates {text!r}")


def main():
    problems = []
    sprites = os.path.join(ASSETS, "sprites")
    for folder, size in SIZES.items():
        for name in sorted(os.listdir(os.path.join(sprites, folder))):
            check_svg(os.path.join(sprites, folder, name), LARGE_UI.get(name, size), problems)
    check_chinese(problems)
    check_catalogue(problems)
    check_achievements(problems)
    check_phrases(problems)
    check_sounds(problems)
    for p in problems:
        print(p)
    print(f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
