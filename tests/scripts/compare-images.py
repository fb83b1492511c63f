#!/usr/bin/python3
"""Checks the engine's image export against pdfimages on real files (run on demand, not in CI).

For every image XObject of the PDFs under /usr/share/doc (plain or gzipped), of the PDFs among
the test fixtures and of a corpus this script generates with img2pdf, reportlab and PIL, the
driver tools/image-export-check writes the engine's export; a JPEG must be byte-identical to
what `pdfimages -j` writes, a PNG within 1 per channel of what `pdfimages -png` writes.

    compare-images.py DRIVER [PDF ...]

DRIVER is the built image-export-check program; with no PDFs the default set above is used.
Prints one line per image that differs and a summary; exit status 1 when a gray, RGB or
Indexed image differs.
"""
import glob
import gzip
import io
import os
import shutil
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def make_corpus(folder):
    """PDFs of images in the colour spaces, depths and encodings producers write."""
    import img2pdf
    from reportlab.lib.utils import ImageReader
    from reportlab.pdfgen import canvas

    w, h = 37, 23
    grad = numpy.fromfunction(lambda y, x: (x * 7 + y * 3) % 256, (h, w)).astype(numpy.uint8)
    rgb = numpy.dstack([grad, 255 - grad, (grad * 5) % 256]).astype(numpy.uint8)
    images = {
        "gray8": Image.fromarray(grad, "L"),
        "rgb8": Image.fromarray(rgb, "RGB"),
        "bilevel": Image.fromarray(grad, "L").convert("1"),
        "palette16": Image.fromarray(rgb, "RGB").quantize(16),
        "palette2": Image.fromarray(rgb, "RGB").quantize(2),
        "palette256": Image.fromarray(rgb, "RGB").quantize(200),
        "gray16": Image.fromarray((grad.astype(numpy.uint16) * 257), "I;16"),
    }
    made = []
    for name, im in images.items():
        png = io.BytesIO()
        im.save(png, "PNG")
        path = os.path.join(folder, "img2pdf-%s.pdf" % name)
        with open(path, "wb") as f:
            f.write(img2pdf.convert(png.getvalue()))
        made.append(path)
    for name, mode in (("gray", "L"), ("rgb", "RGB"), ("cmyk", "CMYK")):
        jpg = io.BytesIO()
        Image.fromarray(rgb, "RGB").convert(mode).save(jpg, "JPEG", quality=90)
        path = os.path.join(folder, "img2pdf-jpeg-%s.pdf" % name)
        with open(path, "wb") as f:
            f.write(img2pdf.convert(jpg.getvalue()))
        made.append(path)
    # reportlab: RGB with an alpha channel becomes an image with a soft mask.
    path = os.path.join(folder, "reportlab-masked.pdf")
    c = canvas.Canvas(path)
    rgba = Image.fromarray(numpy.dstack([rgb, grad]).astype(numpy.uint8), "RGBA")
    c.drawImage(ImageReader(rgba), 10, 10, mask="auto")
    c.drawImage(ImageReader(images["rgb8"]), 100, 10)
    c.drawImage(ImageReader(images["gray8"]), 200, 10)
    c.save()
    made.append(path)
    # PIL's own PDF writer: JPEG for RGB, Flate or hex for others.
    for name in ("rgb8", "gray8", "bilevel", "palette16"):
        path = os.path.join(folder, "pil-%s.pdf" % name)
        images[name].save(path, "PDF")
        made.append(path)
    return made


def default_pdfs(folder):
    pdfs = sorted(glob.glob("/usr/share/doc/**/*.pdf", recursive=True))
    for gz in sorted(glob.glob("/usr/share/doc/**/*.pdf.gz", recursive=True)):
        path = os.path.join(folder, os.path.basename(gz)[:-3])
        with gzip.open(gz) as src, open(path, "wb") as dst:
            shutil.copyfileobj(src, dst)
        pdfs.append(path)
    pdfs += sorted(glob.glob(os.path.join(ROOT, "tests/fixtures/**/*.pdf"), recursive=True))
    corpus = os.path.join(folder, "corpus")
    os.makedirs(corpus)
    return pdfs + make_corpus(corpus)


def pixels(path):
    """RGB samples as an array, 16-bit samples cut to their high byte."""
    im = Image.open(path)
    if im.mode in ("I;16", "I;16B", "I"):
        a = numpy.asarray(im).astype(numpy.uint32) >> 8
        return numpy.dstack([a, a, a]).astype(numpy.int32)
    if im.mode in ("RGBA", "LA"):
        im = im.convert("RGBA")
        return numpy.asarray(im)[:, :, :3].astype(numpy.int32)
    return numpy.asarray(im.convert("RGB")).astype(numpy.int32)


def pdfimages_list(pdf):
    out = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines()[2:]:
        f = line.split()
        if len(f) >= 12:
            rows.append({"num": int(f[1]), "type": f[2], "color": f[5], "bpc": f[7],
                         "enc": f[8], "object": int(f[10])})
    return rows


def extracted(folder, num):
    found = glob.glob(os.path.join(folder, "img-%03d.*" % num))
    return found[0] if found else None


def compare_pdf(driver, pdf, work, tally, problems):
    rows = pdfimages_list(pdf)
    if not rows:
        return
    jdir, pdir, mine = (os.path.join(work, d) for d in ("j", "p", "mine"))
    for d in (jdir, pdir, mine):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    subprocess.run(["pdfimages", "-j", pdf, jdir + "/img"], capture_output=True)
    subprocess.run(["pdfimages", "-png", pdf, pdir + "/img"], capture_output=True)
    out = subprocess.run([driver, pdf, mine], capture_output=True, text=True).stdout
    exported = {}
    for line in out.splitlines():
        num, _, path = line.split(" ", 2)
        exported[int(num)] = None if path == "-" else path
    seen = set()
    for row in rows:
        obj = row["object"]
        if obj == 0 or obj in seen:
            continue  # inline images are no XObjects; each object once
        seen.add(obj)
        family = row["color"] if row["type"] in ("image", "smask", "mask") else row["type"]
        key = "%s/%s" % (family, row["enc"])
        label = "%s obj %d (%s)" % (os.path.basename(pdf), obj, key)
        path = exported.get(obj)
        if not path or not os.path.exists(path):
            tally.setdefault(key, [0, 0])[1] += 1
            problems.append((family, label + ": no file"))
            continue
        if path.endswith(".JPEG"):
            theirs = extracted(jdir, row["num"])
            same = theirs and theirs.endswith(".jpg") and \
                open(theirs, "rb").read() == open(path, "rb").read()
            verdict = "JPEG identical" if same else "JPEG differs from pdfimages -j"
        else:
            theirs = extracted(pdir, row["num"])
            a, b = pixels(path), pixels(theirs) if theirs else None
            if row["type"] == "stencil" and b is not None:
                b = 255 - b  # pdfimages writes painted samples black, the export white
            if b is None or a.shape != b.shape:
                same, verdict = False, "PNG size differs"
            elif row["color"] == "index" and Image.open(theirs).mode == "1":
                # pdfimages writes a two-colour palette as black and white; the export keeps
                # the palette: each of their two values must stand for one colour of ours.
                same = all(len({tuple(p) for p in a[b[:, :, 0] == v]}) <= 1 for v in (0, 255))
                verdict = "PNG keeps the palette" if same else "PNG does not follow the samples"
            else:
                diff = int(numpy.abs(a - b).max())
                same = diff <= 1
                verdict = "PNG within 1" if same else "PNG differs by up to %d" % diff
        kind = "JPEG" if path.endswith(".JPEG") else "PNG"
        tally.setdefault("%s as %s" % (key, kind), [0, 0])[0 if same else 1] += 1
        if not same:
            problems.append((family, label + ": " + verdict))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    driver = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="vc-compare-images-") as work:
        pdfs = sys.argv[2:] or default_pdfs(work)
        tally, problems = {}, []
        for pdf in pdfs:
            compare_pdf(driver, pdf, work, tally, problems)
        for family, line in problems:
            print(line)
        print("%d PDFs" % len(pdfs))
        for key in sorted(tally):
            good, bad = tally[key]
            print("%-32s %4d agree %4d differ" % (key, good, bad))
        required = [p for p in problems if p[0] in ("gray", "rgb", "index")]
        return 1 if required else 0


if __name__ == "__main__":
    sys.exit(main())
