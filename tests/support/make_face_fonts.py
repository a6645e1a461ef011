#!/usr/bin/env python3
"""Makes the font families of the face tests from DejaVu Sans, with fontTools.

Usage: make_face_fonts.py OUT_DIR

Every face draws its capital A with the glyph of another letter (ALIAS
below), so that a test tells by the glyph drawn for "A" which face it is.

  OUT_DIR/home/fonts/   installed (the tests run with XDG_DATA_HOME=OUT_DIR/home):
                        Zelvar Faces Regular, Bold, Italic; Zelvar Part Italic
  OUT_DIR/files/        copies to pick: the Zelvar Faces and Zelvar Part faces,
                        Zelvar Loose Regular, Bold, Italic (not installed), an
                        impostor claiming Zelvar Faces Bold, and a collection
                        of Zelvar Coll Regular and Bold
"""
import os
import shutil
import subprocess
import sys

try:
    from fontTools.ttLib import TTFont, TTCollection
except ImportError:
    # The tests that need these fonts skip, saying so.
    print("python3-fonttools is not installed: no face fonts made")
    sys.exit(0)

# Face -> the letter whose glyph its "A" shows.
ALIAS = {
    ("Zelvar Faces", "Regular"): "X",
    ("Zelvar Faces", "Bold"): "O",
    ("Zelvar Faces", "Italic"): "V",
    ("Zelvar Faces", "Bold", "impostor"): "W",
    ("Zelvar Loose", "Regular"): "K",
    ("Zelvar Loose", "Bold"): "M",
    ("Zelvar Loose", "Italic"): "N",
    ("Zelvar Part", "Regular"): "E",
    ("Zelvar Part", "Bold"): "F",
    ("Zelvar Part", "Italic"): "G",
    ("Zelvar Coll", "Regular"): "H",
    ("Zelvar Coll", "Bold"): "Z",
}


def face(source, family, style, letter):
    font = TTFont(source)
    for table in font["cmap"].tables:
        if table.isUnicode() and ord(letter) in table.cmap:
            table.cmap[ord("A")] = table.cmap[ord(letter)]
    bold = "Bold" in style
    italic = "Italic" in style
    os2 = font["OS/2"]
    os2.usWeightClass = 700 if bold else 400
    os2.fsSelection = (os2.fsSelection & ~0x61) | (0x20 if bold else 0) | (0x01 if italic else 0) \
        | (0x40 if not bold and not italic else 0)
    font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    if italic:
        font["post"].italicAngle = -12.0
    name = font["name"]
    name.names = []
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    for name_id, text in ((1, family), (2, style), (4, family + " " + style), (6, postscript)):
        name.setName(text, name_id, 3, 1, 0x409)
    return font


def main():
    out = sys.argv[1]
    source = subprocess.run(["fc-match", "--format=%{file}", "DejaVu Sans:style=Book"],
                            capture_output=True, text=True, check=True).stdout
    if not source.endswith("DejaVuSans.ttf"):
        print("DejaVu Sans is not installed: no face fonts made")
        shutil.rmtree(out, ignore_errors=True)
        return
    home_fonts = os.path.join(out, "home", "fonts")
    files = os.path.join(out, "files")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(home_fonts)
    os.makedirs(files)

    def save(family, style, directory, file_name, key=None):
        font = face(source, family, style, ALIAS[key or (family, style)])
        path = os.path.join(directory, file_name)
        font.save(path)
        return path

    for family, prefix in (("Zelvar Faces", "faces"), ("Zelvar Part", "part"), ("Zelvar Loose", "loose")):
        for style in ("Regular", "Bold", "Italic"):
            save(family, style, files, "%s-%s.ttf" % (prefix, style.lower()))
    for style in ("Regular", "Bold", "Italic"):
        save("Zelvar Faces", style, home_fonts, "installed-faces-%s.ttf" % style.lower())
    save("Zelvar Part", "Italic", home_fonts, "installed-part-italic.ttf")
    save("Zelvar Faces", "Bold", files, "impostor.ttf", ("Zelvar Faces", "Bold", "impostor"))

    collection = TTCollection()
    collection.fonts = [face(source, "Zelvar Coll", style, ALIAS[("Zelvar Coll", style)])
                        for style in ("Regular", "Bold")]
    collection.save(os.path.join(files, "coll.ttc"))


if __name__ == "__main__":
    main()
