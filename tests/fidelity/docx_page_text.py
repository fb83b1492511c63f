#!/usr/bin/python3
"""Text of the word-processing page model on real files, beside mutool (run on demand, not part
of the test suite).

  /usr/bin/python3 tests/fidelity/docx_page_text.py [--inspect PATH] [--manuals DIR]
                                                    [--pages N] [--keep DIR] [--check]

Two sets:
- known: PDFs made here at run time whose text is known exactly: reportlab pages (upright text
  in several fonts and sizes, text turned 90, 180 and 270 degrees, text at 30 degrees, a
  second page with /Rotate 90) and a Writer document printed to PDF (LibreOffice headless, when
  soffice is installed). The page model (`pdf-inspect docx-page`: its runs, text-box lines and
  text paths) must hold exactly the known text: the same characters, counted as multisets after
  NFKC, blanks left out.
- manuals: the first N pages (default 20) of each manual of r-doc-pdf. Per page, the share of
  the characters `mutool draw -F txt` finds (NFKC, blanks left out, as a multiset) that the page
  model holds too; pages below 99% are listed with the characters they miss.

--check exits 1 when a known page differs or a manual page holds less than 99% of mutool's
characters.
"""
import argparse
import collections
import glob
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GOAL = 99.0
MANUAL_DIRS = ["/usr/share/R/doc/manual", "/usr/share/doc/r-doc-pdf/manual"]
LINE = re.compile(r'^(run|box-line|path|line) .*?"((?:[^"\\]|\\.)*)"$')


def chars(text):
    text = unicodedata.normalize("NFKC", text)
    return collections.Counter(c for c in text if not c.isspace())


def model_text(inspect, pdf, page):
    out = subprocess.run([inspect, "docx-page", pdf, str(page)], capture_output=True,
                         text=True, errors="replace")
    if out.returncode != 0:
        raise RuntimeError("pdf-inspect docx-page %s %d: %s" % (pdf, page, out.stderr.strip()))
    texts = []
    for line in out.stdout.splitlines():
        m = LINE.match(line)
        if m and m.group(1) != "line":
            texts.append(re.sub(r'\\(.)', r'\1', m.group(2)))
    return "\n".join(texts)


def mutool_text(pdf, page):
    out = subprocess.run(["mutool", "draw", "-q", "-F", "txt", "-o", "-", pdf, str(page)],
                         capture_output=True, text=True, errors="replace")
    return out.stdout


def page_count(inspect, pdf):
    out = subprocess.run([inspect, "info", pdf], capture_output=True, text=True)
    m = re.search(r"^pages: (\d+)", out.stdout, re.M)
    return int(m.group(1)) if m else 0


def make_reportlab(folder):
    """Pages of known text; answers [(pdf, page, text)]."""
    from reportlab.lib.pagesizes import letter
    from reportlab.pdfgen import canvas

    path = os.path.join(folder, "known.pdf")
    c = canvas.Canvas(path, pagesize=letter)
    known = []
    page1 = []
    y = 720
    for font, size, text in [("Helvetica", 12, "The quick brown fox jumps over the lazy dog."),
                             ("Times-Roman", 10, "Pack my box with five dozen liquor jugs 0123."),
                             ("Courier-Bold", 14, "Sphinx of black quartz, judge my vow!"),
                             ("Helvetica-Oblique", 8, "Small print (c) 2026; a+b=c [x] {y}.")]:
        c.setFont(font, size)
        c.drawString(72, y, text)
        page1.append(text)
        y -= 30
    for angle, x, yy, text in [(90, 500, 200, "Turned a quarter"),
                               (180, 400, 150, "Upside down text"),
                               (270, 560, 500, "Turned three quarters"),
                               (30, 100, 300, "Thirty degrees")]:
        c.saveState()
        c.setFont("Helvetica", 11)
        c.translate(x, yy)
        c.rotate(angle)
        c.drawString(0, 0, text)
        c.restoreState()
        page1.append(text)
    c.showPage()
    known.append((path, 1, "\n".join(page1)))
    c.setPageRotation(90)
    c.setFont("Helvetica", 12)
    page2 = ["A page turned by its /Rotate entry", "reads upright in the page model."]
    c.drawString(72, 700, page2[0])
    c.drawString(72, 680, page2[1])
    c.showPage()
    c.save()
    known.append((path, 2, "\n".join(page2)))
    return known


def make_writer(folder):
    """A Writer document printed to PDF; [] without soffice."""
    soffice = shutil.which("soffice")
    if soffice is None:
        return []
    text = ["Minutes of the meeting", "The committee agreed on three points:",
            "first, the budget; second, the schedule; third, the venue.",
            "Numbers: 1,234.56 and 7 890; symbols: % & $ @ #."]
    source = os.path.join(folder, "writer.txt")
    with open(source, "w", encoding="utf-8") as f:
        f.write("\n\n".join(text) + "\n")
    profile = "file://" + os.path.join(folder, "lo-profile")
    subprocess.run([soffice, "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                    "pdf", "--outdir", folder, source], capture_output=True, timeout=180)
    pdf = os.path.join(folder, "writer.pdf")
    # soffice answers 0 even when it wrote nothing: the file decides.
    return [(pdf, 1, "\n".join(text))] if os.path.exists(pdf) else []


def diff(expected, got):
    missing = expected - got
    extra = got - expected
    return "".join(sorted(missing.elements())), "".join(sorted(extra.elements()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--inspect", default=os.path.join(ROOT, "build", "bin", "pdf-inspect"))
    parser.add_argument("--manuals", default=None)
    parser.add_argument("--pages", type=int, default=20)
    parser.add_argument("--keep", default=None)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    folder = args.keep or tempfile.mkdtemp(prefix="vc-docx-text-")
    os.makedirs(folder, exist_ok=True)
    failed = False

    print("known text")
    for pdf, page, text in make_reportlab(folder) + make_writer(folder):
        missing, extra = diff(chars(text), chars(model_text(args.inspect, pdf, page)))
        ok = not missing and not extra
        failed |= not ok
        print("  %-12s page %d: %s%s" % (os.path.basename(pdf), page, "exact" if ok else "DIFFERS",
                                         "" if ok else " missing %r extra %r" % (missing, extra)))

    manuals_dir = args.manuals or next((d for d in MANUAL_DIRS if os.path.isdir(d)), None)
    if manuals_dir is None:
        print("r-doc-pdf's manuals are missing")
        return 1
    print("manuals (first %d pages each), share of mutool's characters in the page model"
          % args.pages)
    for pdf in sorted(glob.glob(os.path.join(manuals_dir, "*.pdf"))):
        pages = min(args.pages, page_count(args.inspect, pdf))
        found = total = 0
        low = []
        for page in range(1, pages + 1):
            peer = chars(mutool_text(pdf, page))
            ours = chars(model_text(args.inspect, pdf, page))
            held = sum((peer & ours).values())
            count = sum(peer.values())
            found += held
            total += count
            share = 100.0 * held / count if count else 100.0
            if share < GOAL:
                low.append((page, share, "".join(sorted((peer - ours).elements()))[:60]))
        overall = 100.0 * found / total if total else 100.0
        print("  %-16s %3d pages  %6.2f%%  pages under %g%%: %d"
              % (os.path.basename(pdf), pages, overall, GOAL, len(low)))
        for page, share, missing in low:
            print("      page %d: %.2f%% missing %r" % (page, share, missing))
        failed |= bool(low)
    if not args.keep:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failed and args.check else 0


if __name__ == "__main__":
    sys.exit(main())
