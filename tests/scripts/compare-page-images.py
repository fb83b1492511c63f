#!/usr/bin/python3
"""Checks the images each scanned page draws against pdfimages (run on demand, not in CI).

For every page of the PDFs under /usr/share/doc (plain or gzipped), of the image fixtures and
of pages this script makes with reportlab (inline images, images drawn twice, the image corpus
of compare-images.py),
the driver page-images-dump scans the page and prints one line per image event; the count per
page must equal the rows `pdfimages -list` gives for that page (types image and stencil, inline
images included; soft masks and masks belong to their image). Every JPEG file the scanner
exported for a page must be byte-identical to one that `pdfimages -j` writes for that page, and
the reverse.

    compare-page-images.py DRIVER [PDF ...]

DRIVER is the built page-images-dump program. Prints one line per page that differs and a
summary per file; exit status 1 when a page differs.
"""
import collections
import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURE_FOLDERS = ["images", "dct", "export", "scan", "jbig2", "jpx", "ccitt", "docs"]


def make_pages(folder):
    """Pages drawing inline images, one image drawn many times and images inside forms, plus
    the image corpus of compare-images.py."""
    import importlib.util

    import numpy
    from PIL import Image
    from reportlab.lib.utils import ImageReader
    from reportlab.pdfgen import canvas

    made = []
    spec = importlib.util.spec_from_file_location(
        "compare_images", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                       "compare-images.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    corpus = os.path.join(folder, "corpus")
    os.makedirs(corpus, exist_ok=True)
    module.make_corpus(corpus)
    made += sorted(glob.glob(os.path.join(corpus, "*.pdf")))

    grad = numpy.fromfunction(lambda y, x: (x * 9 + y * 5) % 256, (19, 23)).astype(numpy.uint8)
    gray = Image.fromarray(grad, "L")
    rgb = Image.fromarray(numpy.dstack([grad, 255 - grad, grad // 2]).astype(numpy.uint8), "RGB")
    jpeg = os.path.join(folder, "photo.jpg")
    rgb.save(jpeg, quality=85)
    path = os.path.join(folder, "page-images.pdf")
    c = canvas.Canvas(path, pagesize=(300, 300))
    c.drawInlineImage(gray, 10, 10, 40, 40)
    c.drawInlineImage(rgb, 60, 10, 40, 40)
    c.drawImage(ImageReader(jpeg), 10, 100, 50, 50)
    c.drawImage(ImageReader(jpeg), 100, 100, 80, 80)
    c.showPage()
    c.drawImage(ImageReader(jpeg), 10, 10, 50, 50)
    c.drawImage(ImageReader(gray), 100, 10, 50, 50)
    c.drawInlineImage(gray, 10, 100, 30, 30)
    c.showPage()
    c.save()
    made.append(path)
    return made


def default_pdfs(scratch):
    pdfs = make_pages(scratch)
    pdfs += sorted(glob.glob("/usr/share/doc/**/*.pdf", recursive=True))
    for gz in sorted(glob.glob("/usr/share/doc/**/*.pdf.gz", recursive=True)):
        out = os.path.join(scratch, os.path.basename(gz)[:-3])
        with gzip.open(gz, "rb") as src, open(out, "wb") as dst:
            shutil.copyfileobj(src, dst)
        pdfs.append(out)
    for folder in FIXTURE_FOLDERS:
        pdfs += sorted(glob.glob(os.path.join(ROOT, "tests", "fixtures", folder, "*.pdf")))
    return pdfs


def peer_counts(pdf):
    """Images per page as pdfimages lists them, or None when it cannot read the file."""
    run = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True)
    if run.returncode != 0:
        return None
    counts = collections.Counter()
    for line in run.stdout.splitlines()[2:]:
        fields = line.split()
        if len(fields) > 2 and fields[2] in ("image", "stencil"):
            counts[int(fields[0])] += 1
    return counts


def jpeg_components(data):
    """Components of the first frame header of JPEG data, 0 when there is none."""
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            return 0
        marker = data[i + 1]
        length = (data[i + 2] << 8) | data[i + 3]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return data[i + 9]
        i += 2 + length
    return 0


def peer_jpegs(pdf, page, folder):
    """The JPEGs pdfimages writes for the page; CMYK ones are exported as PNG by design."""
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["pdfimages", "-j", "-f", str(page), "-l", str(page), pdf,
                    os.path.join(folder, "p")], capture_output=True)
    found = set()
    for name in glob.glob(os.path.join(folder, "*.jpg")):
        with open(name, "rb") as f:
            data = f.read()
        if jpeg_components(data) != 4:
            found.add(data)
    return found


def page_count(pdf):
    run = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    for line in run.stdout.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    driver = sys.argv[1]
    scratch = tempfile.mkdtemp(prefix="compare-page-images-")
    failures = 0
    try:
        pdfs = sys.argv[2:] or default_pdfs(scratch)
        total_pages = total_images = total_jpegs = 0
        for pdf in pdfs:
            counts = peer_counts(pdf)
            if counts is None:
                print(f"{pdf}: pdfimages cannot read it, skipped")
                continue
            work = tempfile.mkdtemp(dir=scratch)
            run = subprocess.run([driver, pdf, work], capture_output=True, text=True)
            ours = collections.Counter()
            paths = collections.defaultdict(set)
            failed = []
            for line in run.stdout.splitlines():
                fields = line.split(" ", 2)
                if len(fields) < 3:
                    continue
                if fields[1] == "failed":
                    failed.append(int(fields[0]))
                    continue
                ours[int(fields[0])] += 1
                paths[int(fields[0])].add(fields[1])
            pages = page_count(pdf)
            bad_pages = 0
            jpegs = 0
            for page in range(1, pages + 1):
                problems = []
                if page in failed:
                    problems.append("scan failed")
                if ours[page] != counts[page]:
                    problems.append(f"{ours[page]} images, pdfimages lists {counts[page]}")
                our_jpegs = set()
                for path in paths[page]:
                    if path.lower().endswith((".jpg", ".jpeg")):
                        with open(path, "rb") as f:
                            our_jpegs.add(f.read())
                if our_jpegs or counts[page]:
                    theirs = peer_jpegs(pdf, page, os.path.join(work, f"peer{page}"))
                    if our_jpegs != theirs:
                        problems.append(f"JPEGs differ ({len(our_jpegs)} ours, "
                                        f"{len(theirs)} pdfimages)")
                    jpegs += len(our_jpegs & theirs)
                if problems:
                    bad_pages += 1
                    print(f"{pdf} page {page}: " + "; ".join(problems))
            failures += bad_pages
            total_pages += pages
            total_images += sum(ours.values())
            total_jpegs += jpegs
            print(f"{pdf}: {pages} pages, {sum(ours.values())} images "
                  f"(pdfimages {sum(counts.values())}), {jpegs} identical JPEGs, "
                  f"{bad_pages} pages differ")
        print(f"total: {len(pdfs)} files, {total_pages} pages, {total_images} images, "
              f"{total_jpegs} identical JPEGs, {failures} pages differ")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
