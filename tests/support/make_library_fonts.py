#!/usr/bin/env python3
"""Makes the small fonts the font library's tests read (the facts of a face,
the index, the search), with fontTools, into the directory given. Each font is
small (most under 4 KiB); glyphs other than .notdef are empty or rectangles.
"Basic Latin" below means U+0020 to U+007E.

  names.ttf        static TrueType, weight 700, italic (fsSelection italic,
                   post.italicAngle -12), width 5, fsType 0, version string
                   "Version 2.500", head.fontRevision 2.5, basic Latin. Its
                   name table (format 1) holds, in this order:
                     Mac Roman English: 1 "Library Names Mac", 3 "Crème brûlée"
                     Windows English (0x409): 1 "Library Names Bold",
                       2 "Italic", 4 "Library Names Bold Italic",
                       5 "Version 2.500", 6 "LibraryNames-BoldItalic",
                       16 "Library Names", 17 "Bold Italic"
                     Windows German (0x407): 16 "Bibliotheksnamen",
                       17 "Fett Kursiv"
                     Windows Hungarian (0x40E): 16 "Könyvtárnevek",
                       17 "Félkövér dőlt"
                     Windows, language tag record "de-CH" (0x8000):
                       16 "Bibliotheksnamen Schweiz"
                     Windows PRC encoding (3, 3, 0x804): 1, bytes no reader
                       decodes (readers skip it)
                   So family "Library Names", style "Bold Italic".
  hungarian.ttf    "Library Hungarian" Regular (names 1 and 2 only, no 16/17),
                   weight 400: basic Latin and ÁÉÍÓÖŐÚÜŰ áéíóöőúüű, so
                   fontconfig's "hu" is covered.
  hungarian-near.ttf  "Library Hungarian Near": the same without Ő ő Ű ű, a
                   near miss for "hu" (4 of its characters missing).
  cff.otf          "Library CFF" Light: CFF outlines (OTTO), weight 300,
                   width 3 (condensed), basic Latin.
  variable.ttf     "Library Variable": TrueType with fvar axes
                   wght 100..400..900 and wdth 75..100..125 and the named
                   instances Thin (100, 100), Bold (700, 100) and
                   Condensed Bold (700, 75); a gvar that widens "a" with
                   weight; characters space and a to z.
  layout.ttf       "Library Layout": GSUB liga (f i -> f_i), smcp (a b),
                   locl for Turkish (latn/TRK: i -> i.locl) and Serbian
                   (cyrl/SRB: б -> б.locl); GPOS kern (a b). Language systems
                   DFLT/dflt, latn/dflt, latn/TRK, cyrl/dflt, cyrl/SRB;
                   characters space, a b f i, а б (U+0430, U+0431).
  mono.ttf         "Library Mono": post.isFixedPitch 1, every advance 600,
                   basic Latin.
  mono-unflagged.ttf  "Library Mono Unflagged": post.isFixedPitch 0, but
                   every glyph but .notdef (500) advances 600, and a zero
                   width combining acute U+0301: monospaced by its advances.
  colour.ttf       "Library Colour": COLR version 0 (A drawn from two
                   layers) and CPAL with one palette of two colours;
                   characters space and A.
  fstype8.ttf      "Library Embedding": OS/2 fsType 8 (editable embedding),
                   basic Latin.
  bitmap.ttf       "Library Bitmap": no glyf, CFF or CFF2; EBLC and EBDT
                   tables (bytes only a reader of the table directory
                   looks at) stand for bitmap strikes; space and a.
  collection.ttc   a collection of two faces: "Library Pair" Regular (400)
                   and "Library Pair" Bold (700), both basic Latin.
  truncated.ttf    the first 600 bytes of names.ttf: the table directory
                   is whole, the tables are cut short.
  not-a-font.ttf   a line of text.
"""
import io
import os
import struct
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables.TupleVariation import TupleVariation

BASIC_LATIN = list(range(0x20, 0x7F))
HUNGARIAN = [ord(c) for c in "ÁÉÍÓÖŐÚÜŰáéíóöőúüű"]


def glyph_name(code):
    return "space" if code == 0x20 else "uni%04X" % code


def rect(width, height):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, height))
    pen.lineTo((width - 50, height))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


def builder(codes, family, style="Regular", extra_glyphs=(), advance=500, advances=None, cff=False,
            weight=400, width=5, fs_selection=0x40, fs_type=0, fixed_pitch=0, italic_angle=0, names=None):
    """A font mapping codes each to a glyph of its own; .notdef and "a" are
    rectangles, the others empty. extra_glyphs: unmapped glyph names.
    Returns the FontBuilder before its tables are saved."""
    order = [".notdef"] + [glyph_name(c) for c in codes] + list(extra_glyphs)
    advances = dict(advances or {})
    for name in order:
        advances.setdefault(name, advance)
    fb = FontBuilder(1000, isTTF=not cff)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({c: glyph_name(c) for c in codes})
    drawn = {".notdef", "uni0061"}
    if cff:
        charstrings = {}
        for name in order:
            pen = T2CharStringPen(advances[name], None)
            if name in drawn:
                pen.moveTo((50, 0))
                pen.lineTo((50, 600))
                pen.lineTo((advances[name] - 50, 600))
                pen.lineTo((advances[name] - 50, 0))
                pen.closePath()
            charstrings[name] = pen.getCharString()
        fb.setupCFF(family.replace(" ", "") + "-" + style.replace(" ", ""), {"FullName": family + " " + style},
                    charstrings, {})
    else:
        fb.setupGlyf({name: rect(advances[name], 600) if name in drawn else TTGlyphPen(None).glyph()
                      for name in order})
    fb.setupHorizontalMetrics({name: (advances[name], 50 if name in drawn else 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200, lineGap=90)
    fb.setupNameTable(names or {"familyName": family, "styleName": style})
    fb.setupOS2(sTypoAscender=780, sTypoDescender=-220, sTypoLineGap=70, usWinAscent=900, usWinDescent=250,
                usWeightClass=weight, usWidthClass=width, fsSelection=fs_selection, fsType=fs_type)
    fb.setupPost(keepGlyphNames=False, isFixedPitch=fixed_pitch, italicAngle=italic_angle)
    fb.font["head"].macStyle = (1 if fs_selection & 0x20 else 0) | (2 if fs_selection & 0x01 else 0)
    return fb


def raw_name_table(records, lang_tags):
    """A name table of format 1 from (platform, encoding, language, nameID,
    bytes) records, sorted as given, and language tag strings."""
    count = len(records)
    header_size = 6 + 12 * count + 2 + 4 * len(lang_tags)
    storage = b""
    entries = b""
    for platform, encoding, language, name_id, data in records:
        entries += struct.pack(">HHHHHH", platform, encoding, language, name_id, len(data), len(storage))
        storage += data
    tags = b""
    for tag in lang_tags:
        data = tag.encode("utf-16-be")
        tags += struct.pack(">HH", len(data), len(storage))
        storage += data
    return struct.pack(">HHH", 1, count, header_size) + entries + struct.pack(">H", len(lang_tags)) + tags + storage


def make_names(path):
    fb = builder(BASIC_LATIN, "Library Names", "Bold Italic", weight=700, fs_selection=0x21, italic_angle=-12)
    fb.font["head"].fontRevision = 2.5
    win = lambda lang, nid, text: (3, 1, lang, nid, text.encode("utf-16-be"))
    records = [
        (1, 0, 0, 1, "Library Names Mac".encode("mac_roman")),
        (1, 0, 0, 3, "Crème brûlée".encode("mac_roman")),
        win(0x407, 16, "Bibliotheksnamen"),
        win(0x407, 17, "Fett Kursiv"),
        win(0x409, 1, "Library Names Bold"),
        win(0x409, 2, "Italic"),
        win(0x409, 4, "Library Names Bold Italic"),
        win(0x409, 5, "Version 2.500"),
        win(0x409, 6, "LibraryNames-BoldItalic"),
        win(0x409, 16, "Library Names"),
        win(0x409, 17, "Bold Italic"),
        win(0x40E, 16, "Könyvtárnevek"),
        win(0x40E, 17, "Félkövér dőlt"),
        win(0x8000, 16, "Bibliotheksnamen Schweiz"),
        (3, 3, 0x804, 1, b"\xb2\xe2\xca\xd4"),
    ]
    name = DefaultTable("name")
    name.data = raw_name_table(records, ["de-CH"])
    fb.font["name"] = name
    fb.save(path)


def make_variable(path):
    codes = [0x20] + list(range(ord("a"), ord("z") + 1))
    fb = builder(codes, "Library Variable")
    fb.setupFvar(axes=[("wght", 100, 400, 900, "Weight"), ("wdth", 75, 100, 125, "Width")],
                 instances=[{"location": {"wght": 100, "wdth": 100}, "stylename": "Thin"},
                            {"location": {"wght": 700, "wdth": 100}, "stylename": "Bold"},
                            {"location": {"wght": 700, "wdth": 75}, "stylename": "Condensed Bold"}])
    # Glyph a: four points, then the four phantom points (the second is the advance).
    wider = [(0, 0), (0, 0), (200, 0), (200, 0), (0, 0), (200, 0), (0, 0), (0, 0)]
    fb.setupGvar({"uni0061": [TupleVariation({"wght": (0, 1.0, 1.0)}, wider)]})
    fb.save(path)


def make_layout(path):
    codes = [0x20, ord("a"), ord("b"), ord("f"), ord("i"), 0x430, 0x431]
    fb = builder(codes, "Library Layout", extra_glyphs=["f_i", "a.sc", "b.sc", "i.locl", "uni0431.locl"])
    addOpenTypeFeaturesFromString(fb.font, """
languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem latn TRK;
languagesystem cyrl dflt;
languagesystem cyrl SRB;
feature liga { sub uni0066 uni0069 by f_i; } liga;
feature smcp { sub uni0061 by a.sc; sub uni0062 by b.sc; } smcp;
feature locl {
  script latn; language TRK exclude_dflt; sub uni0069 by i.locl;
  script cyrl; language SRB exclude_dflt; sub uni0431 by uni0431.locl;
} locl;
feature kern { pos uni0061 uni0062 -40; } kern;
""")
    fb.save(path)


def make_colour(path):
    fb = builder([0x20, ord("A")], "Library Colour", extra_glyphs=["A.layer0", "A.layer1"])
    fb.setupCOLR({"uni0041": [("A.layer0", 0), ("A.layer1", 1)]})
    fb.setupCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 1.0)]])
    fb.save(path)


def make_bitmap(path):
    fb = builder([0x20, ord("a")], "Library Bitmap")
    font = fb.font
    del font["glyf"]
    del font["loca"]
    for tag, data in (("EBLC", struct.pack(">HHI", 2, 0, 0)), ("EBDT", struct.pack(">HH", 2, 0))):
        table = DefaultTable(tag)
        table.data = data
        font[tag] = table
    font.save(path)


def make_collection(path):
    collection = TTCollection()
    for style, weight, selection in (("Regular", 400, 0x40), ("Bold", 700, 0x20)):
        data = io.BytesIO()
        builder(BASIC_LATIN, "Library Pair", style, weight=weight, fs_selection=selection).save(data)
        data.seek(0)
        collection.fonts.append(TTFont(data))
    collection.save(path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    at = lambda name: os.path.join(out, name)
    make_names(at("names.ttf"))
    builder(BASIC_LATIN + HUNGARIAN, "Library Hungarian").save(at("hungarian.ttf"))
    near = [c for c in HUNGARIAN if chr(c) not in "ŐőŰű"]
    builder(BASIC_LATIN + near, "Library Hungarian Near").save(at("hungarian-near.ttf"))
    builder(BASIC_LATIN, "Library CFF", "Light", cff=True, weight=300, width=3).save(at("cff.otf"))
    make_variable(at("variable.ttf"))
    make_layout(at("layout.ttf"))
    builder(BASIC_LATIN, "Library Mono", advance=600, fixed_pitch=1).save(at("mono.ttf"))
    builder(BASIC_LATIN + [0x301], "Library Mono Unflagged", advance=600,
            advances={".notdef": 500, "uni0301": 0}).save(at("mono-unflagged.ttf"))
    make_colour(at("colour.ttf"))
    builder(BASIC_LATIN, "Library Embedding", fs_type=8).save(at("fstype8.ttf"))
    make_bitmap(at("bitmap.ttf"))
    make_collection(at("collection.ttc"))
    with open(at("names.ttf"), "rb") as f:
        whole = f.read()
    with open(at("truncated.ttf"), "wb") as f:
        f.write(whole[:600])
    with open(at("not-a-font.ttf"), "wb") as f:
        f.write(b"This is no font, only a line of text.\n")


if __name__ == "__main__":
    main()
