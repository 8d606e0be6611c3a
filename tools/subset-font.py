"""Cuts a font down to the characters the game can show: every character of the content's text
files (scenes, the catalogue, the phrase table) and of the game's sources (the texts written in
code), with printable ASCII, Latin-1 and the common punctuation for what a player types or a
server sends. Used for the web page, whose first load would otherwise carry the whole CJK font.

    python3 tools/subset-font.py FONT ASSETS-FOLDER OUT.ttf [SOURCE-FOLDER...]"""
import pathlib
import sys

from fontTools import subset

TEXT_FILES = (".json", ".txt", ".cpp", ".h")
ALWAYS = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | set(range(0x2000, 0x2070)) | set(range(0x3000, 0x3040)) \
    | set(range(0xFF00, 0xFFF0))


def characters(folders):
    found = set(ALWAYS)
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in TEXT_FILES and path.is_file():
                found.update(ord(c) for c in path.read_text(encoding="utf-8") if ord(c) >= 0x20)
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    font, out, folders = sys.argv[1], sys.argv[3], [sys.argv[2]] + sys.argv[4:]
    options = subset.Options()
    options.font_number = 0
    options.layout_features = ["*"]  # kerning and the rest, shaped as with the whole font
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # a font editor's time stamps
    loaded = subset.load_font(font, options)
    cutter = subset.Subsetter(options)
    cutter.populate(unicodes=characters(folders))
    cutter.subset(loaded)
    subset.save_font(loaded, out, options)


if __name__ == "__main__":
    main()
