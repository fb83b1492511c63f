#!/usr/bin/python3
"""Draws the scanned pages of the OCR fidelity script (ocr_fidelity.py) into a folder.

  /usr/bin/python3 tests/fidelity/make_ocr_scans.py OUT_DIR [--only REGEX]

Each document is drawn at 150, 200 and 300 dpi (A4), straight and turned by 0.8 and 1.5 degrees
(the sign depends on the document), softened, with light scanner noise and a few specks of dust.
A case NAME gives:

  NAME.png or NAME.jpg    the scan, its resolution written in the file (tesseract reads it);
  NAME.pdf                the scan wrapped by img2pdf at its own resolution (one page, A4);
  NAME-96ppi.pdf          the same pixels wrapped by img2pdf without a resolution, which
                          img2pdf then declares at 96 ppi (the page is 3.1 times A4 at 300 dpi);
  NAME.json               the truth: {"name", "document", "dpi", "skew", "heldout", "image",
                          "pdfs": [two names], "lines": [the page's text, one line each, in
                          reading order], "amounts": [[text, value], ...]}.

"heldout" marks the documents kept aside from tuning (textC, invoice2): the figures of the
others are the ones the engine was tuned against. The same arguments always give the same
files: noise, dust and text come from fixed seeds and fonts of Debian packages (fonts-dejavu-core,
fonts-liberation2, fonts-urw-base35).
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
LIBERATION = "/usr/share/fonts/truetype/liberation2/"
URW = "/usr/share/fonts/opentype/urw-base35/"

PAGE_W_IN, PAGE_H_IN = 8.27, 11.69
DPIS = [150, 200, 300]
SKEWS = [0.0, 0.8, 1.5]

PARAGRAPHS = [
    "The committee met on Tuesday to review the plans for the new library wing. Members agreed "
    "that the reading rooms should face the garden, and that the archive needs a separate "
    "entrance for deliveries. The architect will present revised drawings next month.",
    "Our field survey covered forty-two farms across three districts. Most owners reported a "
    "late harvest after the wet spring, while yields of barley and oats stayed close to the "
    "average of the last ten years. Prices for feed rose by about eight percent.",
    "Please keep this notice with your records. If any detail below is wrong, write to the "
    "office before the end of the month, quoting your reference number, so that we can correct "
    "the register in time for the annual meeting.",
    "The river trail reopens on Saturday morning. Volunteers repaired two bridges, cleared "
    "fallen trees and replaced the signs near the old mill. Walkers are asked to keep dogs on a "
    "lead between the picnic field and the lock keeper's cottage.",
    "Results of the spring examination will be posted on the main board and sent by letter. "
    "Candidates who wish to see their marked papers may book an appointment with the secretary "
    "during the first two weeks of June.",
    "A short history of the town hall: the building was finished in 1887, damaged by fire in "
    "1923 and restored with public funds. The clock in the tower still strikes every quarter "
    "hour, and the council chamber keeps its original oak benches.",
]


def font(path, points, dpi):
    return ImageFont.truetype(path, max(6, round(points * dpi / 72.0)))


class Page:
    """A white A4 page at dpi; positions in inches, sizes in points."""

    def __init__(self, dpi, mode="L"):
        self.dpi = dpi
        self.image = Image.new(mode, (round(PAGE_W_IN * dpi), round(PAGE_H_IN * dpi)),
                               "white")
        self.draw = ImageDraw.Draw(self.image)
        self.lines = []  # (y in inches, x in inches, text): sorted into reading order at the end

    def px(self, inches):
        return round(inches * self.dpi)

    def text(self, x, y, text, path, points, fill="black", anchor="la", record=True):
        f = font(path, points, self.dpi)
        self.draw.text((self.px(x), self.px(y)), text, font=f, fill=fill, anchor=anchor)
        if record:
            left = x if anchor[0] == "l" else x - f.getlength(text) / self.dpi
            self.lines.append((y, left, text))
        return f.getlength(text) / self.dpi

    def rule(self, x0, y0, x1, y1, points=0.8, fill="black"):
        width = max(1, round(points * self.dpi / 72.0))
        self.draw.rectangle([self.px(x0), self.px(y0), self.px(x1) + width - 1,
                             self.px(y1) + width - 1], fill=fill)

    def box(self, x0, y0, x1, y1, fill):
        self.draw.rectangle([self.px(x0), self.px(y0), self.px(x1), self.px(y1)], fill=fill)

    def paragraph(self, x, y, width, text, path, points, leading=1.35):
        """Wraps text into width inches; returns the y below the last line."""
        f = font(path, points, self.dpi)
        line = ""
        step = points * leading / 72.0
        for word in text.split():
            trial = (line + " " + word).strip()
            if f.getlength(trial) / self.dpi > width and line:
                self.text(x, y, line, path, points)
                y += step
                line = word
            else:
                line = trial
        if line:
            self.text(x, y, line, path, points)
            y += step
        return y

    def reading_lines(self):
        """Texts joined into lines: items whose tops are within a few points form one line."""
        rows = []
        for y, x, text in sorted(self.lines):
            if rows and abs(rows[-1][0] - y) < 0.04:
                rows[-1][1].append((x, text))
            else:
                rows.append([y, [(x, text)]])
        return [" ".join(t for _, t in sorted(items)) for _, items in rows]


# ---------------------------------------------------------------- documents

def text_page(dpi, fonts, paragraphs, title):
    heading, body, italic, mono = fonts
    p = Page(dpi)
    p.text(1.0, 0.9, title, heading, 18)
    p.text(1.0, 1.35, "Reference 2024/117   Issued 14 March 2024", mono, 10)
    y = 1.8
    for i, index in enumerate(paragraphs):
        path = italic if i == 2 else body
        y = p.paragraph(1.0, y, 6.2, PARAGRAPHS[index], path, 11) + 0.18
    p.text(1.0, y + 0.1, "Signed for the board: M. Okafor, secretary", body, 11)
    return p, []


def money(value):
    return "{:,.2f}".format(value)


def invoice_page(dpi, fonts, seed, number):
    regular, bold, accent = fonts
    rng = random.Random(seed)
    p = Page(dpi, "RGB")
    p.text(0.9, 0.8, "Harbour Supplies Ltd", bold, 20, fill=(20, 50, 120))
    p.text(0.9, 1.2, "12 Quay Street, Portsmouth PO1 3AB", regular, 10)
    p.text(7.3, 0.85, "INVOICE", bold, 22, anchor="ra")
    p.text(5.2, 1.35, "Invoice no.", regular, 10)
    p.text(7.3, 1.35, number, regular, 10, anchor="ra")
    p.text(5.2, 1.6, "Date", regular, 10)
    p.text(7.3, 1.6, "28 Feb 2024", regular, 10, anchor="ra")
    p.text(0.9, 1.9, "Bill to: Northgate Bakery, 4 Mill Lane, Winchester", regular, 11)

    items = ["Flour sacks, 25 kg", "Baking trays", "Oven gloves", "Delivery charge",
             "Mixer service", "Paper bags, box of 500", "Cleaning supplies", "Labels, roll"]
    rng.shuffle(items)
    columns = [0.9, 4.1, 4.9, 6.1, 7.35]  # rules between Description | Qty | Price | Amount
    top, pitch = 2.5, 0.36
    rows = len(items) + 1
    p.box(columns[0], top, columns[-1], top + pitch, (225, 225, 225))
    for i in range(rows + 1):
        p.rule(columns[0], top + i * pitch, columns[-1], top + i * pitch)
    for x in columns:
        p.rule(x, top, x, top + rows * pitch)
    pad, base = 0.08, 0.1
    for text, col, right in (("Description", 0, False), ("Qty", 1, True),
                             ("Unit price", 2, True), ("Amount", 3, True)):
        if right:
            p.text(columns[col + 1] - pad, top + base, text, bold, 10.5, anchor="ra")
        else:
            p.text(columns[col] + pad, top + base, text, bold, 10.5)
    amounts = []
    subtotal = 0.0
    for i, item in enumerate(items):
        y = top + (i + 1) * pitch + base
        qty = rng.choice([1, 2, 3, 4, 6, 10, 12, 24])
        cents = rng.choice([850, 1450, 2299, 8600, 6490, 12500, 3575, 49900, 199])
        price = cents / 100.0
        amount = round(qty * price, 2)
        subtotal = round(subtotal + amount, 2)
        p.text(columns[0] + pad, y, item, regular, 10.5)
        p.text(columns[2] - pad, y, str(qty), regular, 10.5, anchor="ra")
        p.text(columns[3] - pad, y, money(price), regular, 10.5, anchor="ra")
        p.text(columns[4] - pad, y, money(amount), regular, 10.5, anchor="ra")
        amounts += [[money(price), price], [money(amount), amount]]
    vat = round(subtotal * 0.2, 2)
    total = round(subtotal + vat, 2)
    y = top + rows * pitch + 0.3
    for label, value, face in (("Subtotal", subtotal, regular), ("VAT 20%", vat, regular),
                               ("Total due", total, bold)):
        p.text(5.0, y, label, face, 11)
        p.text(columns[4] - pad, y, money(value), face, 11, anchor="ra")
        amounts.append([money(value), value])
        y += 0.3
    p.text(0.9, y + 0.4, "Payment within 30 days to account 40-11-62 31926819.", accent, 10)
    p.text(0.9, y + 0.65, "Thank you for your business.", accent, 10)
    return p, amounts


DOCUMENTS = {
    # name: (drawer, sign of the skew, kept aside from tuning)
    "textA": (lambda dpi: text_page(dpi, (LIBERATION + "LiberationSerif-Bold.ttf",
                                          LIBERATION + "LiberationSerif-Regular.ttf",
                                          LIBERATION + "LiberationSerif-Italic.ttf",
                                          LIBERATION + "LiberationMono-Regular.ttf"),
                                    [0, 1, 2, 3], "Minutes of the Library Committee"), 1, False),
    "textB": (lambda dpi: text_page(dpi, (DEJAVU + "DejaVuSans-Bold.ttf",
                                          DEJAVU + "DejaVuSans.ttf",
                                          DEJAVU + "DejaVuSerif.ttf",
                                          DEJAVU + "DejaVuSansMono.ttf"),
                                    [1, 4, 5, 0], "Annual Report of the District Survey"), -1,
              False),
    "invoice": (lambda dpi: invoice_page(dpi, (LIBERATION + "LiberationSans-Regular.ttf",
                                               LIBERATION + "LiberationSans-Bold.ttf",
                                               LIBERATION + "LiberationSans-Italic.ttf"),
                                         7, "INV-20417"), 1, False),
    "textC": (lambda dpi: text_page(dpi, (URW + "NimbusSans-Bold.otf",
                                          URW + "P052-Roman.otf",
                                          URW + "NimbusSans-Regular.otf",
                                          URW + "NimbusMonoPS-Regular.otf"),
                                    [3, 5, 2, 4], "Notice to Members of the Trail Society"), -1,
              True),
    "invoice2": (lambda dpi: invoice_page(dpi, (URW + "NimbusSans-Regular.otf",
                                                URW + "NimbusSans-Bold.otf",
                                                URW + "C059-Italic.otf"),
                                          23, "INV-31877"), -1, True),
}


# ---------------------------------------------------------------- scanning

def noise_tile(seed, size=509, sigma=7.0):
    """Gaussian grey noise around 128, tiled over the page (a prime size keeps it off the
    text's own rhythm)."""
    rng = random.Random(seed)
    data = bytes(max(0, min(255, round(128 + rng.gauss(0, sigma)))) for _ in range(size * size))
    return Image.frombytes("L", (size, size), data)


def scan(page, skew, seed):
    image = page.image.filter(ImageFilter.GaussianBlur(0.35 * page.dpi / 150.0))
    if skew:
        image = image.rotate(skew, resample=Image.BICUBIC, fillcolor="white")
    tile = noise_tile(seed)
    noise = Image.new("L", image.size)
    for x in range(0, image.size[0], tile.size[0]):
        for y in range(0, image.size[1], tile.size[1]):
            noise.paste(tile, (x, y))
    if image.mode == "RGB":
        noise = Image.merge("RGB", (noise, noise, noise))
    image = ImageChops.add(image, noise, 1.0, -128)
    rng = random.Random(seed + 1)
    draw = ImageDraw.Draw(image)
    dark = 60 if image.mode == "L" else (60, 60, 60)
    for _ in range(40):
        x, y = rng.randrange(image.size[0]), rng.randrange(image.size[1])
        r = rng.choice([0, 0, 1]) * page.dpi // 150
        draw.ellipse([x - r, y - r, x + r, y + r], fill=dark)
    return image


def write_case(out, name, document, dpi, skew):
    drawer, sign, heldout = DOCUMENTS[document]
    page, amounts = drawer(dpi)
    seed = sum(map(ord, name))
    image = scan(page, sign * skew, seed)
    # The text pages are kept lossless, the invoices as a scanner's JPEG.
    ext = "jpg" if document.startswith("invoice") else "png"
    options = {"quality": 88} if ext == "jpg" else {}
    image_path = os.path.join(out, "%s.%s" % (name, ext))
    image.save(image_path, dpi=(dpi, dpi), **options)
    bare = os.path.join(out, "%s-bare.%s" % (name, ext))
    image.save(bare, **options)
    pdfs = ["%s.pdf" % name, "%s-96ppi.pdf" % name]
    for source, pdf in ((image_path, pdfs[0]), (bare, pdfs[1])):
        subprocess.run(["img2pdf", "--output", os.path.join(out, pdf), source], check=True)
    os.remove(bare)
    truth = {"name": name, "document": document, "dpi": dpi, "skew": sign * skew,
             "heldout": heldout, "image": os.path.basename(image_path), "pdfs": pdfs,
             "lines": page.reading_lines(), "amounts": amounts}
    with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(truth, f, indent=1)
    return truth


def case_names():
    for document in DOCUMENTS:
        for dpi in DPIS:
            for skew in SKEWS:
                yield "%s-%d-s%02d" % (document, dpi, round(skew * 10)), document, dpi, skew


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--only", help="only the cases whose name matches this expression")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, document, dpi, skew in case_names():
        if args.only and not re.search(args.only, name):
            continue
        write_case(args.out, name, document, dpi, skew)
    return 0


if __name__ == "__main__":
    sys.exit(main())
