#!/usr/bin/python3
# Writes colour_layers.ttf, the kit's test face of colour layers: U+1F3C1 is a red square with a green
# square over its upper right quarter, drawn from two layer glyphs and a palette, as the Windows colour
# emoji face draws its emoji. Needs Debian's python3-fonttools; run again only to change the face.
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables import C_O_L_R_, C_P_A_L_

EM = 1000


def square(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


names = [".notdef", "flag", "lower", "upper"]
fb = FontBuilder(EM, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x1F3C1: "flag"})
glyphs = {
    ".notdef": TTGlyphPen(None).glyph(),
    "flag": square(0, 0, 800, 800),
    "lower": square(0, 0, 800, 800),
    "upper": square(400, 400, 800, 800),
}
fb.setupGlyf(glyphs)
# The left side bearing is where the outline starts: a renderer places the outline by it.
fb.setupHorizontalMetrics({n: (EM, getattr(glyphs[n], "xMin", 0)) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Colour Layers", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
fb.setupPost()
fb.setupCOLR({"flag": [("lower", 0), ("upper", 1)]}, version=0)
fb.setupCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 1.0, 0.0, 1.0)]])
fb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "colour_layers.ttf"))
