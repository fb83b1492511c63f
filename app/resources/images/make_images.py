#!/usr/bin/python3
"""Draws the desktop program's own images (file, format, status and button images) into this
folder. Run with /usr/bin/python3 (python3-pil); the PNGs are committed beside this script."""
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 64  # drawn at 32..36 points; twice that keeps them sharp on dense screens


def font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def document(fill, label, lock=False):
    """A page with a folded corner and a coloured band holding the label."""
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    fold = 16
    page = [(10, 2), (54 - fold, 2), (54, 2 + fold), (54, 62), (10, 62)]
    d.polygon(page, fill=(255, 255, 255, 255), outline=(150, 150, 150, 255))
    d.polygon([(54 - fold, 2), (54 - fold, 2 + fold), (54, 2 + fold)],
              fill=(220, 220, 220, 255), outline=(150, 150, 150, 255))
    d.rectangle([4, 30, 50, 50], fill=fill)
    f = font(13 if len(label) <= 4 else 10)
    w = d.textlength(label, font=f)
    d.text((27 - w / 2, 32), label, font=f, fill=(255, 255, 255, 255))
    if lock:
        d.rectangle([40, 46, 60, 62], fill=(60, 60, 60, 255))
        d.arc([43, 36, 57, 52], 180, 360, fill=(60, 60, 60, 255), width=3)
    return img


def status(kind):
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    colour = {"pending": (150, 150, 150, 255), "success": (40, 170, 80, 255),
              "failure": (215, 55, 50, 255)}[kind]
    d.ellipse([2, 2, 29, 29], fill=colour)
    white = (255, 255, 255, 255)
    if kind == "success":
        d.line([(9, 16), (14, 22), (23, 10)], fill=white, width=4)
    elif kind == "failure":
        d.line([(10, 10), (21, 21)], fill=white, width=4)
        d.line([(21, 10), (10, 21)], fill=white, width=4)
    else:
        d.line([(16, 8), (16, 16), (22, 20)], fill=white, width=3)
    return img


def button(colour, pressed=False, hover=False):
    img = Image.new("RGBA", (240, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r, g, b = colour
    if pressed:
        r, g, b = int(r * 0.8), int(g * 0.8), int(b * 0.8)
    elif hover:
        r, g, b = min(255, r + 25), min(255, g + 25), min(255, b + 25)
    d.rounded_rectangle([1, 1, 238, 62], radius=14, fill=(r, g, b, 255))
    return img


def remove_button():
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([2, 2, 29, 29], fill=(120, 120, 120, 230))
    d.line([(11, 11), (20, 20)], fill=(255, 255, 255, 255), width=3)
    d.line([(20, 11), (11, 20)], fill=(255, 255, 255, 255), width=3)
    return img


FORMATS = {
    "docx": ((40, 90, 180), "DOCX"), "pptx": ((210, 80, 40), "PPTX"),
    "xlsx": ((30, 130, 70), "XLSX"), "csv": ((60, 140, 90), "CSV"),
    "txt": ((110, 110, 110), "TXT"), "rtf": ((70, 100, 160), "RTF"),
    "html": ((220, 120, 30), "HTML"), "elements": ((130, 80, 170), "ELEM"),
    "image": ((40, 150, 170), "IMG"), "jpeg": ((40, 150, 170), "JPEG"),
    "png": ((40, 150, 170), "PNG"), "bmp": ((40, 150, 170), "BMP"),
    "gif": ((40, 150, 170), "GIF"), "tiff": ((40, 150, 170), "TIFF"),
    "tga": ((40, 150, 170), "TGA"), "j2k": ((40, 150, 170), "JP2"),
}


def main():
    images = {
        "icon_pdf": document((200, 40, 40, 255), "PDF"),
        "icon_pdf_pw": document((200, 40, 40, 255), "PDF", lock=True),
        "icon_unknown": document((130, 130, 130, 255), "?"),
        "status_pending": status("pending"),
        "status_success": status("success"),
        "status_failure": status("failure"),
        "btn-convert": button((40, 130, 220)),
        "btn-convert-in": button((40, 130, 220), hover=True),
        "btn-convert-down": button((40, 130, 220), pressed=True),
        "btn-cancel": button((200, 60, 50)),
        "btn-cancel-in": button((200, 60, 50), hover=True),
        "btn-cancel-down": button((200, 60, 50), pressed=True),
        "btn-remove": remove_button(),
    }
    for name, (colour, label) in FORMATS.items():
        images["icon_" + name] = document(colour + (255,), label)
    for name, img in images.items():
        img.save(os.path.join(HERE, name + ".png"), optimize=True)


if __name__ == "__main__":
    main()
