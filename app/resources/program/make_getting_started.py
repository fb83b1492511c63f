#!/usr/bin/python3
"""Writes "Getting Started.pdf", the sample the Help menu lists: one page with a short guide and
a small table, so a first conversion shows rows and cells. Run from this folder."""

LINES = [
    ("F2", 20, "Getting Started with Gridmason"),
    ("F1", 11, "1. Add PDF files: drop them on the list or press Convert on an empty list."),
    ("F1", 11, "2. Pick an output format, pages and options in the settings pane."),
    ("F1", 11, "3. Press Convert. Each row shows its progress; Cancel stops."),
    ("F1", 11, "Outputs go to the chosen folder and open as the Preferences say."),
]
TABLE = [["Item", "Quantity", "Price"], ["Paper", "12", "3.50"], ["Ink", "2", "19.90"]]


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def content():
    ops = []
    y = 760
    for font, size, text in LINES:
        ops.append(f"BT /{font} {size} Tf 72 {y} Td ({escape(text)}) Tj ET")
        y -= 28 if size > 12 else 18
    y -= 20
    for row in TABLE:
        for col, cell in enumerate(row):
            ops.append(f"BT /F1 11 Tf {72 + col * 140} {y} Td ({escape(cell)}) Tj ET")
        y -= 20
    return "\n".join(ops).encode("latin-1")


def main():
    stream = content()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
        b"/Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open("Getting Started.pdf", "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
