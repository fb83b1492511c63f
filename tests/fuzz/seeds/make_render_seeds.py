#!/usr/bin/python3
"""Writes the seeds of the render fuzz target into seeds/render/.

Each seed is a small one-page PDF, uncompressed so that mutations reach the content: paths with
dashes, caps, joins and clips; images (RGB with a soft mask, Indexed with a colour key, a stencil
mask, one image shown twice at two sizes, an inline image); coloured and uncoloured tiling
patterns each painted twice; axial, radial, function and triangle-mesh shadings; text in a
standard font and in a Type 3 font; a form drawn twice inside a rotated page.
"""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "render")


def stream(dict_text, data):
    return b"<< " + dict_text + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def pdf(content, resources=b"<< >>", objects=(), page_extra=b""):
    """A page 144 x 96 points (object 3) drawing content (object 4); objects follow from 5."""
    bodies = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 96] " + page_extra +
        b" /Resources " + resources + b" /Contents 4 0 R >>",
        stream(b"", content),
    ] + list(objects)
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, body in enumerate(bodies, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(bodies) + 1, xref)
    return bytes(out)


def image(dict_text, data):
    return stream(b"/Type /XObject /Subtype /Image " + dict_text, data)


SEEDS = {}

SEEDS["paths.pdf"] = pdf(b"""
1 0 0 RG 6 w 1 J 1 j 10 10 m 40 90 70 -10 130 80 c S
0 0 1 RG 3 w [6 3] 2 d 0 J 10 60 m 130 60 l S [] 0 d
0 0.5 0 rg 2 j 30 40 m 40 10 l 15 30 l 45 30 l 20 10 h f*
q 72 48 m 72 70 50 85 30 70 c 10 55 30 20 72 20 c W n 1 1 0 rg 0 0 144 96 re f Q
q 90 10 40 70 re 100 20 20 40 re W* n 0.5 0 0.5 rg 80 0 64 96 re f Q
0 g 0 w 5 5 134 86 re S 10 M 0 j 8 w 100 90 m 110 70 l 120 90 l S
""")

w, h = 8, 6
rgb = bytes((x * 32) % 256 if c == 0 else (y * 40) % 256 if c == 1 else 128
            for y in range(h) for x in range(w) for c in range(3))
alpha = bytes(min(255, x * 36) for y in range(h) for x in range(w))
SEEDS["images.pdf"] = pdf(b"""
q 60 0 0 40 5 50 cm /A Do Q
q 30 0 0 20 70 70 cm /A Do Q
q 60 0 0 40 75 5 cm /B Do Q
q 1 0 0 rg 40 0 0 30 5 5 cm /M Do Q
q 20 0 0 20 110 70 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x00\x80\xc0\xff EI Q
""", b"<< /XObject << /A 6 0 R /B 7 0 R /M 8 0 R >> >>", [
    image(b"/Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 8" % (w, h), alpha),
    image(b"/Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 5 0 R" %
          (w, h), rgb),
    image(b"/Width 4 /Height 2 /ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFF00>] "
          b"/BitsPerComponent 2 /Mask [1 1]", bytes([0b00011011, 0b11100100])),
    image(b"/Width 8 /Height 8 /ImageMask true /Decode [1 0]",
          bytes([0xAA, 0x55] * 4)),
])

SEEDS["patterns.pdf"] = pdf(b"""
/Pattern cs /T scn 5 5 60 40 re f
/Pattern cs /T scn 5 50 60 40 re f
q 0.5 0 0 0.5 70 0 cm /Cp cs 1 0 0 /U scn 0 0 140 90 re f
0 0 1 /U scn 0 100 140 90 re f Q
/Pattern CS /T SCN 4 w 70 50 m 140 90 l S
""", b"<< /Pattern << /T 5 0 R /U 6 0 R >> /ColorSpace << /Cp [/Pattern /DeviceRGB] >> >>", [
    stream(b"/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 12 12] "
           b"/XStep 12 /YStep 12 /Resources << >>",
           b"1 0 0 rg 0 0 6 6 re f 0 0 1 rg 6 6 6 6 re f"),
    stream(b"/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 2 /BBox [0 0 10 10] "
           b"/XStep 14 /YStep 10 /Matrix [1 0.3 0 1 0 0] /Resources << >>",
           b"0 0 m 10 10 l 10 0 l h f"),
])

SEEDS["shadings.pdf"] = pdf(b"""
q 5 5 60 40 re W n /Sa sh Q
q 70 5 70 40 re W n /Sr sh Q
q 5 50 60 40 re W n /Sf sh Q
/Sm sh
/Pattern cs /P scn 70 50 70 40 re f
""", b"<< /Shading << /Sa 6 0 R /Sr 7 0 R /Sf 8 0 R /Sm 9 0 R >> /Pattern << /P 10 0 R >> >>", [
    b"<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>",
    b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [5 0 65 0] /Function 5 0 R "
    b"/Extend [true true] >>",
    b"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [105 25 2 105 25 30] /Function 5 0 R "
    b"/Extend [true false] >>",
    b"<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [60 0 0 40 5 50] "
    b"/Function 11 0 R >>",
    stream(b"/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
           b"/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 144 0 96 0 1 0 1 0 1]",
           bytes([0, 70, 50, 255, 0, 0, 0, 140, 50, 0, 255, 0, 0, 105, 90, 0, 0, 255])),
    b"<< /Type /Pattern /PatternType 2 /Shading 6 0 R /Matrix [1 0 0 1 65 50] >>",
    stream(b"/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", b"{ 2 copy mul }"),
])

SEEDS["text.pdf"] = pdf(b"""
BT /F1 14 Tf 5 70 Td (Render me) Tj 0 -20 Td 2 Tr 1 0 0 RG (Outlined) Tj ET
BT /F3 12 Tf 5 10 Td 0 0 1 rg (ABA) Tj 7 Tr (A) Tj ET
""", b"<< /Font << /F1 5 0 R /F3 6 0 R >> >>", [
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    b"<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 100 100] "
    b"/CharProcs << /A 7 0 R /B 8 0 R >> /Encoding << /Type /Encoding /Differences [65 /A /B] >> "
    b"/FirstChar 65 /LastChar 66 /Widths [110 110] /Resources << >> >>",
    stream(b"", b"100 0 d0 0 0 100 100 re f"),
    stream(b"", b"100 0 0 0 100 100 d1 50 50 m 100 100 l 0 100 l f"),
])

SEEDS["forms-rotated.pdf"] = pdf(b"""
q 1 0 0 1 10 10 cm /F Do Q
q 0.5 0 0 0.5 80 40 cm /F Do Q
/G gs 0 1 0 rg 30 30 80 40 re f
""", b"<< /XObject << /F 5 0 R >> /ExtGState << /G 6 0 R >> >>", [
    stream(b"/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [1 0 0 1 0 0]",
           b"0 0 1 rg 0 0 60 60 re f 1 g 10 10 30 30 re f"),
    b"<< /Type /ExtGState /ca 0.4 /CA 0.4 /LW 3 >>",
], page_extra=b"/Rotate 90 /CropBox [10 5 140 90]")

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
