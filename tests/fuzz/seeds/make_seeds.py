#!/usr/bin/python3
"""Writes the fuzz seeds of this folder (run with /usr/bin/python3 from this folder).

pdfdoc: the document fixtures, plus the first pages of PDFs from Debian's documentation
packages (bzip2, libtasn1-doc, fontconfig), cut out with qpdf and kept below 100 KB.
content: small content streams. cmap: ToUnicode and embedded CMaps behind the target's mode
byte. filters: the stream fixtures behind the target's five header bytes (chain, predictor and
colours, bits, columns, early change). config: configuration lines.
"""
import glob
import gzip
import os
import shutil
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "fixtures")


def write(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    with open(os.path.join(HERE, target, name), "wb") as f:
        f.write(data)


def fixture(path):
    with open(os.path.join(FIXTURES, path), "rb") as f:
        return f.read()


# ---- pdfdoc ------------------------------------------------------------------------------------
for folder in ("catalog", "docs", "xref"):
    for path in sorted(glob.glob(os.path.join(FIXTURES, folder, "*.pdf"))):
        write("pdfdoc", folder + "-" + os.path.basename(path), open(path, "rb").read())

DEBIAN = [
    ("/usr/share/doc/bzip2/manual.pdf.gz", "1", "debian-bzip2-manual-p1.pdf", False),
    ("/usr/share/doc/libtasn1-doc/libtasn1.pdf", "1-2", "debian-libtasn1-p1-2.pdf", False),
    ("/usr/share/doc/fontconfig/fontconfig-user.pdf.gz", "1", "debian-fontconfig-p1-objstm.pdf",
     True),
]
with tempfile.TemporaryDirectory() as tmp:
    for src, pages, name, objstm in DEBIAN:
        if not os.path.exists(src):
            continue
        whole = os.path.join(tmp, "whole.pdf")
        if src.endswith(".gz"):
            with gzip.open(src) as f, open(whole, "wb") as out:
                shutil.copyfileobj(f, out)
        else:
            shutil.copy(src, whole)
        out = os.path.join(tmp, name)
        args = ["qpdf", "--empty", "--pages", whole, pages, "--"]
        if objstm:
            args.append("--object-streams=generate")
        subprocess.run(args + [out], check=True)
        data = open(out, "rb").read()
        if len(data) < 100 * 1024:
            write("pdfdoc", name, data)

# ---- content -----------------------------------------------------------------------------------
write("content", "text.txt",
      b"BT /F1 12 Tf 72 712 Td (Hello \\(world\\)\\n) Tj [(A) -120 (B)] TJ ET\n")
write("content", "paths.txt",
      b"q 1 0 0 1 10 20 cm 0.5 g 0 0 m 100 0 l 100 100 l h f* Q\n"
      b"[1 2] 0 d 3 w 10 10 50 50 re S 0 1 0 rg /GS1 gs\n")
write("content", "inline-image.txt",
      b"q 8 0 0 8 0 0 cm BI /W 2 /H 2 /BPC 8 /CS /G ID \x00\xff\xff\x00 EI Q\n")
write("content", "objects.txt",
      b"/Span <</MCID 3 /Alt <FEFF0041>>> BDC [1 2.5 -.5 +7 1e3] { } 12 0 R true false null "
      b"% a comment\r\n(nested (paren) \\053 string) <4a4B 5> EMC\n")

# ---- cmap --------------------------------------------------------------------------------------
TOUNICODE = b"""/CIDInit /ProcSet findresource begin
12 dict begin
begincmap
/CMapName /Adobe-Identity-UCS def
1 begincodespacerange
<0000> <FFFF>
endcodespacerange
2 beginbfchar
<0003> <0020>
<0011> <D83DDE00>
endbfchar
2 beginbfrange
<0024> <0026> <0041>
<0030> <0032> [<0061> <0062> <00660069>]
endbfrange
endcmap
CMapName currentdict /CMap defineresource pop
end
end
"""
EMBEDDED = b"""%!PS-Adobe-3.0 Resource-CMap
/CIDInit /ProcSet findresource begin
12 dict begin
begincmap
/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Japan1) def
/Supplement 2 def end def
/CMapName /Test-H def
/WMode 0 def
/UniJIS-UCS2-H usecmap
2 begincodespacerange
<00> <80>
<8140> <9FFC>
endcodespacerange
1 begincidrange
<8140> <817e> 633
endcidrange
1 begincidchar
<41> 34
endcidchar
endcmap
CMapName currentdict /CMap defineresource pop
end
end
"""
write("cmap", "tounicode-16.cmap", b"\x01" + TOUNICODE)
write("cmap", "tounicode-8.cmap", b"\x00" + TOUNICODE.replace(b"<0000> <FFFF>", b"<00> <FF>"))
write("cmap", "embedded-usecmap.cmap", b"\x02" + EMBEDDED)
write("cmap", "embedded-identity.cmap", b"\x03" + EMBEDDED.replace(b"/UniJIS-UCS2-H usecmap\n", b""))

# ---- filters -----------------------------------------------------------------------------------
CHAINS = {"flate": 0, "lzw": 1, "a85": 2, "ahx": 3, "rl": 4, "a85+flate": 5, "ahx+lzw": 6,
          "rl+flate": 7}
PREDICTORS = {1: 0, 2: 1, 10: 2, 11: 3, 12: 4, 13: 5, 14: 6, 15: 7}
BITS = {1: 0, 2: 1, 4: 2, 8: 3, 16: 4}


def header(chain, predictor=1, colors=1, bits=8, columns=1, early=1):
    c = columns - 1
    return bytes([CHAINS[chain], PREDICTORS[predictor] | ((colors - 1) << 3), BITS[bits],
                  c & 0xff, (c >> 8) | (early << 2)])


streams = os.path.join("streams")
write("filters", "png-rgb8.bin", header("flate", 15, 3, 8, 7) + fixture("streams/png_rgb8.flate"))
write("filters", "png-gray2.bin", header("flate", 15, 1, 2, 13) + fixture("streams/png_gray2.flate"))
write("filters", "png-rgb16.bin", header("flate", 15, 3, 16, 3) + fixture("streams/png_rgb16.flate"))
write("filters", "tiff-rgb4.bin", header("flate", 2, 3, 4, 3) + fixture("streams/tiff_rgb4.flate"))
write("filters", "tiff-gray1.bin", header("flate", 2, 1, 1, 13) + fixture("streams/tiff_gray1.flate"))
write("filters", "tiff-ga16.bin", header("flate", 2, 2, 16, 4) + fixture("streams/tiff_ga16.flate"))
write("filters", "lzw-early0.bin", header("lzw", early=0) + fixture("streams/lzw_early0.lzw")[:2000])
write("filters", "lzw-png.bin", header("lzw", 12, 3, 8, 4) + fixture("streams/lzw_png.lzw"))
write("filters", "a85.bin", header("a85") + fixture("streams/a85_bytes.a85"))
write("filters", "a85-flate.bin", header("a85+flate", 12, 1, 8, 5) + fixture("streams/chain_a85_flate.a85"))
write("filters", "ahx.bin", header("ahx") + b"48 65 6c6C6f>")
write("filters", "rl.bin", header("rl") + b"\x02abc\xfdz\x00q\x80")
write("filters", "rl-flate.bin", header("rl+flate") + b"\x7f" + zlib.compress(b"x" * 40)[:128])
write("filters", "ahx-lzw.bin", header("ahx+lzw") + fixture("streams/lzw_png.lzw").hex().encode() + b">")

# ---- config ------------------------------------------------------------------------------------
write("config", "settings.cfg", b"""# settings
psPaperSize A4
psPaperSize 400 500
psImageableArea 10 20 390 480
psLevel level3Sep
psResidentFont Helvetica Helvetica-PS
psResidentFont16 MSMincho H Ryumin-Light 90ms-RKSJ-H
psResidentFontCC Adobe-Japan1 V Ryumin-Light 90ms-RKSJ-V
psEmbedType1Fonts no
psRasterResolution 150.5
screenType stochasticClustered
screenSize -
screenGamma 1.2.3
textEOL dos
textEncoding UTF-8
initialZoom width
launchCommand "never run"
fontFile Foo /fonts/foo.pfb
fontDir /usr/share/fonts/type1/urw-base35
fontFileCC Adobe-GB1 /fonts/gb.ttf
""")
write("config", "bindings.cfg", b"""bind ctrl-shift-q any quit
bind f35 any x
bind mousePress32 fullScreen,scrLockOn zoomIn zoomOut
bind space any pageUp
unbind space any
unbind space any
bind f36 any x
bind mousePress0 any x
bind q fullScreenX quit
""")
write("config", "data-keys.cfg", b"""cidToUnicode Adobe-Japan1 cidToUnicode/Adobe-Japan1
unicodeMap ISO-8859-6 unicodeMap/ISO-8859-6
cMapDir Adobe-Japan1 cMap/Adobe-Japan1
toUnicodeDir toUnicode
nameToUnicode nameToUnicode
drawAnnotations no
errQuiet maybe
displayFontX x
""")
