#!/usr/bin/python3
"""Writes the seeds of the imagestopdf fuzz target into seeds/imagestopdf/.

Each seed is one control byte (orientation, scale method, crop flag) followed by an image file:
JPEG headers with JFIF, Exif and Adobe segments, small 24-bit and 8-bit BMP files, and whole
small pictures made with python3-pil: a JPEG with an Exif orientation, PNG files (palette with
transparency, gray with alpha, 1-bit), a GIF of two frames, a TIFF of two pages and a 1-bit
Group 4 TIFF.
"""
import io
import os
import struct

from PIL import Image

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "imagestopdf")


def jfif(units, x, y):
    return b"\xff\xe0\x00\x10JFIF\x00\x01\x01" + bytes([units]) + struct.pack(">HH", x, y) + b"\x00\x00"


def sof(w, h, comps, precision=8, marker=0xC0):
    head = bytes([0xFF, marker]) + struct.pack(">HBHHB", 8 + 3 * comps, precision, h, w, comps)
    return head + b"".join(bytes([i + 1, 0x11, 0]) for i in range(comps))


ADOBE = b"\xff\xee\x00\x0eAdobe\x00\x64\x00\x00\x00\x00\x02"


def bmp(w, h, bpp, palette=b"", rows=b""):
    offset = 54 + len(palette)
    return (b"BM" + struct.pack("<IIIIiiHHIIiiII", offset + len(rows), 0, offset, 40, w, h, 1, bpp, 0,
                                len(rows), 2835, 2835, len(palette) // 4, 0) + palette + rows)


SEEDS = {
    "jfif-rgb.bin": b"\x00\xff\xd8" + jfif(1, 72, 72) + sof(800, 600, 3) + b"\xff\xd9",
    "exif-gray.bin": b"\x05\xff\xd8\xff\xe1\x00\x08Exif\x00\x00" + sof(64, 32, 1) + b"\xff\xd9",
    "adobe-cmyk.bin": b"\x86\xff\xd8" + jfif(2, 28, 28) + ADOBE + sof(10, 10, 4, 8, 0xC2) + b"\xff\xd9",
    "bmp24.bin": b"\x01" + bmp(3, 2, 24, rows=bytes(range(24))),
    "bmp8.bin": b"\x09" + bmp(2, 2, 8, palette=b"\x00\x00\xff\x00\xff\x00\x00\x00",
                              rows=b"\x00\x01\x00\x00\x01\x00\x00\x00"),
}


def pictures():
    def saved(img, fmt, **options):
        out = io.BytesIO()
        img.save(out, fmt, **options)
        return out.getvalue()

    rgb = Image.new("RGB", (12, 8))
    rgb.putdata([(x * 20, y * 30, 100) for y in range(8) for x in range(12)])
    exif = Image.Exif()
    exif[0x0112] = 6
    pal = rgb.convert("P", palette=Image.Palette.ADAPTIVE, colors=8)
    gray1 = rgb.convert("1")
    return {
        "photo-exif6.bin": b"\x00" + saved(rgb, "JPEG", exif=exif.tobytes()),
        "pal-trns.bin": b"\x01" + saved(pal, "PNG", transparency=0),
        "graya.bin": b"\x05" + saved(rgb.convert("LA"), "PNG", dpi=(150, 150)),
        "gray1.bin": b"\x00" + saved(gray1, "PNG"),
        "frames.gif.bin": b"\x00" + saved(pal, "GIF", save_all=True, append_images=[pal.rotate(90)]),
        "pages.tif.bin": b"\x00" + saved(rgb, "TIFF", save_all=True, append_images=[rgb.convert("L")]),
        "g4.tif.bin": b"\x00" + saved(gray1, "TIFF", compression="group4"),
        "bmp32.bin": b"\x00" + saved(rgb.convert("RGBA"), "BMP"),
    }


def main():
    os.makedirs(HERE, exist_ok=True)
    SEEDS.update(pictures())
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
