#!/usr/bin/python3
# Seeds of the imageexport fuzz target: an image dictionary in PDF syntax, optionally "|" and a
# mask dictionary, then a NUL byte and the stream data shared by both.
import os

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "imageexport")
os.makedirs(out, exist_ok=True)
jpeg = open(os.path.join(here, "..", "..", "fixtures", "export", "gray-8x8.jpg"), "rb").read()

seeds = {
    "gray8": (b"<< /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
              bytes(range(0, 256, 16))),
    "rgb-short": (b"<< /W 5 /H 3 /CS /DeviceRGB /BPC 8 >>", bytes(range(20))),
    "indexed1": (b"<< /Width 8 /Height 2 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] "
                 b"/BitsPerComponent 1 >>", b"\x5a\xa5"),
    "stencil": (b"<< /Width 8 /Height 2 /ImageMask true /Decode [1 0] >>", b"\x0f\xf0"),
    "hex4": (b"<< /Width 3 /Height 2 /CS /DeviceGray /BPC 4 /Filter /ASCIIHexDecode >>",
             b"0123456789AB>"),
    "smask": (b"<< /Width 4 /Height 4 /CS /DeviceGray /BPC 8 >>|"
              b"<< /Width 2 /Height 2 /CS /DeviceGray /BPC 8 /Matte [0] >>", bytes(range(16))),
    "explicit": (b"<< /Width 4 /Height 2 /CS /DeviceRGB /BPC 8 >>|"
                 b"<< /Width 8 /Height 1 /ImageMask true /BPC 1 >>", bytes(range(24))),
    "dct": (b"<< /Width 8 /Height 8 /CS /DeviceGray /BPC 8 /Filter /DCTDecode >>", jpeg),
    "dct-decode": (b"<< /Width 8 /Height 8 /CS /DeviceGray /BPC 8 /Filter /DCTDecode "
                   b"/Decode [1 0] >>", jpeg),
}
for name, (text, data) in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(text + b"\0" + data)
