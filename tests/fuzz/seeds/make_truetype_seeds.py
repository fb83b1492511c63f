#!/usr/bin/python3
"""Writes the seeds of the fuzz target "truetype" beside this script's truetype/ folder: small
subsets of Debian's DejaVu, Liberation and URW fonts (fontTools). The collection and the CID-keyed
OpenType seeds are copies of tests/fixtures/fonts/small-collection.ttc and cid-subset.otf.

Run: /usr/bin/python3 make_truetype_seeds.py
"""
import os
import shutil

from fontTools import subset
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "truetype")
FIXTURES = os.path.join(HERE, "..", "..", "fixtures", "fonts")

os.makedirs(OUT, exist_ok=True)
for src, name, text in [
        ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "dejavu-sub.ttf", "Hello"),
        ("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", "liberation-sub.ttf", "AbC1"),
        ("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", "nimbus-sub.otf", "xyz")]:
    font = TTFont(src)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.glyph_names = True
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    font.save(os.path.join(OUT, name))
for name in ("small-collection.ttc", "cid-subset.otf"):
    shutil.copy(os.path.join(FIXTURES, name), os.path.join(OUT, name))
