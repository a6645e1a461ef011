#!/usr/bin/env python3
"""Makes the small fonts the text engine and inspector tests read, with fontTools,
into the directory given:

  features.ttf  a ligature f_i, small capitals, a stylistic set with a name,
                a localized b for Turkish; every glyph has an advance of its own
                (so advances tell glyphs apart) and an unmapped glyph
  variable.ttf  one axis wght 100..400..900 (default 400), glyph a wider at
                900 and narrower at 100; named instances Thin and Black
  variable-cff2.otf  the same design with CFF2 outlines (built from three
                masters by varLib)
  orthography.ttf  the basic Latin letters and the Hungarian accented ones
                but for o and u with double acute
  broken-gsub.ttf, broken-fvar.ttf, broken-name.ttf  features.ttf/variable.ttf
                with that table replaced by garbage
"""
import os
import sys

import io

from fontTools import varLib
from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, InstanceDescriptor, SourceDescriptor
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables.TupleVariation import TupleVariation


def rect(width, height):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, height))
    pen.lineTo((width - 50, height))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


def build(path, glyphs, cmap, family, fea=None, variable=False):
    """glyphs: list of (name, advance, height)"""
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([g[0] for g in glyphs])
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({name: rect(adv, h) if h else TTGlyphPen(None).glyph() for name, adv, h in glyphs})
    fb.setupHorizontalMetrics({name: (adv, 50 if h else 0) for name, adv, h in glyphs})
    fb.setupHorizontalHeader(ascent=800, descent=-200, lineGap=90)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=780, sTypoDescender=-220, sTypoLineGap=70, usWinAscent=900, usWinDescent=250,
                sxHeight=500, sCapHeight=700)
    fb.setupPost()
    if variable:
        fb.setupFvar(axes=[("wght", 100, 400, 900, "Weight")],
                     instances=[{"location": {"wght": 100}, "stylename": "Thin"},
                                {"location": {"wght": 900}, "stylename": "Black"}])
        # Glyph a: four points, then the four phantom points (the second is
        # the advance).
        wider = [(0, 0), (0, 0), (200, 0), (200, 0), (0, 0), (200, 0), (0, 0), (0, 0)]
        narrower = [(0, 0), (0, 0), (-100, 0), (-100, 0), (0, 0), (-100, 0), (0, 0), (0, 0)]
        fb.setupGvar({"a": [TupleVariation({"wght": (0, 1.0, 1.0)}, wider),
                            TupleVariation({"wght": (-1.0, -1.0, 0)}, narrower)]})
    if fea:
        addOpenTypeFeaturesFromString(fb.font, fea)
    fb.save(path)


def cff_master(advance_a):
    """A static CFF master of the CFF2 variable font: glyph a a rectangle
    50 units in from both sides of its advance, 500 high."""
    names = [".notdef", "space", "a"]
    advances = {".notdef": 500, "space": 250, "a": advance_a}
    heights = {".notdef": 700, "space": 0, "a": 500}
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({32: "space", 97: "a"})
    charstrings = {}
    for name in names:
        pen = T2CharStringPen(advances[name], None)
        if heights[name]:
            pen.moveTo((50, 0))
            pen.lineTo((50, heights[name]))
            pen.lineTo((advances[name] - 50, heights[name]))
            pen.lineTo((advances[name] - 50, 0))
            pen.closePath()
        charstrings[name] = pen.getCharString()
    fb.setupCFF("EngineVariableCFF2", {"FullName": "Engine Variable CFF2"}, charstrings, {})
    fb.setupHorizontalMetrics({name: (advances[name], 50 if heights[name] else 0) for name in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200, lineGap=90)
    fb.setupNameTable({"familyName": "Engine Variable CFF2", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=780, sTypoDescender=-220, sTypoLineGap=70, usWinAscent=900, usWinDescent=250)
    fb.setupPost()
    data = io.BytesIO()
    fb.save(data)
    data.seek(0)
    return TTFont(data)


def build_cff2_variable(path):
    doc = DesignSpaceDocument()
    axis = AxisDescriptor()
    axis.tag, axis.name, axis.minimum, axis.default, axis.maximum = "wght", "Weight", 100, 400, 900
    doc.addAxis(axis)
    for weight, advance in ((100, 400), (400, 500), (900, 700)):
        source = SourceDescriptor()
        source.font = cff_master(advance)
        source.location = {"Weight": weight}
        source.familyName = "Engine Variable CFF2"
        doc.addSource(source)
    for weight, style in ((100, "Thin"), (900, "Black")):
        instance = InstanceDescriptor()
        instance.familyName, instance.styleName, instance.location = "Engine Variable CFF2", style, {"Weight": weight}
        doc.addInstance(instance)
    font, _, _ = varLib.build(doc)
    font.save(path)


def garbage(source, target, tag):
    font = TTFont(source)
    table = DefaultTable(tag)
    # A header that claims far more than the bytes hold.
    table.data = bytes([0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0, 0x7F, 0xFF]) + bytes(range(256)) * 3
    font[tag] = table
    font.save(target)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    features = os.path.join(out, "features.ttf")
    build(features,
          [(".notdef", 500, 700), ("space", 250, 0), ("a", 510, 500), ("b", 520, 700), ("f", 530, 700),
           ("i", 540, 700), ("f_i", 600, 710), ("a.sc", 610, 450), ("a.ss01", 620, 520), ("b.locl", 630, 720),
           ("unmapped", 640, 300)],
          {32: "space", 97: "a", 98: "b", 102: "f", 105: "i"},
          "Engine Features",
          fea="""
languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem latn TRK;
feature liga { sub f i by f_i; } liga;
feature smcp { sub a by a.sc; } smcp;
feature ss01 { featureNames { name "Alternate a"; }; sub a by a.ss01; } ss01;
feature locl { script latn; language TRK exclude_dflt; sub b by b.locl; } locl;
""")
    variable = os.path.join(out, "variable.ttf")
    build(variable, [(".notdef", 500, 700), ("space", 250, 0), ("a", 500, 500)], {32: "space", 97: "a"},
          "Engine Variable", variable=True)
    build_cff2_variable(os.path.join(out, "variable-cff2.otf"))
    letters = [chr(c) for c in range(ord("a"), ord("z") + 1)] + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    letters += list("áéíóöúüÁÉÍÓÖÚÜ")
    glyphs = [(".notdef", 500, 700), ("space", 250, 0)] + [("uni%04X" % ord(c), 500, 600) for c in letters]
    build(os.path.join(out, "orthography.ttf"), glyphs,
          dict([(32, "space")] + [(ord(c), "uni%04X" % ord(c)) for c in letters]), "Engine Orthography")
    garbage(features, os.path.join(out, "broken-gsub.ttf"), "GSUB")
    garbage(variable, os.path.join(out, "broken-fvar.ttf"), "fvar")
    garbage(features, os.path.join(out, "broken-name.ttf"), "name")


if __name__ == "__main__":
    main()
