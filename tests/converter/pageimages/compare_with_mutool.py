#!/usr/bin/python3
"""Compares page images with mutool's over Debian's documentation PDFs (on demand, not in CI).

For every PDF under /usr/share/doc (plain or gzipped) or given on the command line, the first
pages are rendered at 150 dpi by vellumcore-cli (PNG) and by `mutool draw`, and compared over
the pixels both images have: the mean absolute difference per channel and the ink coverage
(non-white pixels) of ours against mutool's. Prints one line per file and a summary per
producer (the PDF's /Producer as pdfinfo reports it).

    compare_with_mutool.py CLI [--pages N] [PDF ...]

CLI is the built vellumcore-cli (run with VELLUMCORE_RESOURCE_ROOT set). Uses python3-pil.
Exit status 1 when a page passes the limits: mean difference above 3, coverage off by more
than 10%.
"""
import collections
import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

MAX_DIFFERENCE = 3.0
MAX_COVERAGE_DEVIATION = 0.10


def documents(paths):
    if paths:
        return paths
    found = glob.glob("/usr/share/doc/**/*.pdf", recursive=True)
    found += glob.glob("/usr/share/doc/**/*.pdf.gz", recursive=True)
    return sorted(found)


def producer(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, errors="replace")
    for line in out.stdout.splitlines():
        if line.startswith("Producer:"):
            return line.split(":", 1)[1].strip() or "(none)"
    return "(none)"


def compare(ours, theirs):
    a = Image.open(ours).convert("RGB")
    b = Image.open(theirs).convert("RGB")
    w, h = min(a.width, b.width), min(a.height, b.height)
    pa = a.crop((0, 0, w, h)).tobytes()
    pb = b.crop((0, 0, w, h)).tobytes()
    difference = sum(abs(x - y) for x, y in zip(pa, pb)) / max(len(pa), 1)
    ink_a = sum(1 for i in range(0, len(pa), 3) if pa[i:i + 3] != b"\xff\xff\xff")
    ink_b = sum(1 for i in range(0, len(pb), 3) if pb[i:i + 3] != b"\xff\xff\xff")
    coverage = ink_a / ink_b if ink_b else (1.0 if ink_a == 0 else float("inf"))
    return difference, coverage


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    cli = args.pop(0)
    pages = 3
    if args[:1] == ["--pages"]:
        pages = int(args[1])
        args = args[2:]
    by_producer = collections.defaultdict(list)
    failed = False
    work = tempfile.mkdtemp(prefix="vc-compare-")
    try:
        for path in documents(args):
            pdf = path
            if path.endswith(".gz"):
                pdf = os.path.join(work, "input.pdf")
                with gzip.open(path) as source, open(pdf, "wb") as target:
                    shutil.copyfileobj(source, target)
            ours = os.path.join(work, "ours")
            theirs = os.path.join(work, "theirs")
            shutil.rmtree(ours, ignore_errors=True)
            shutil.rmtree(theirs, ignore_errors=True)
            os.makedirs(theirs)
            page_list = "1-%d" % pages
            subprocess.run([cli, "convert", pdf, "--format", "png", "--dpi", "150", "--pages",
                            page_list, "--out", ours], capture_output=True)
            subprocess.run(["mutool", "draw", "-q", "-r", "150", "-c", "rgb", "-o",
                            os.path.join(theirs, "p%d.png"), pdf, page_list],
                           capture_output=True)
            results = []
            for n in range(1, pages + 1):
                a = os.path.join(ours, "IMG_P%05d.PNG" % n)
                b = os.path.join(theirs, "p%d.png" % n)
                if os.path.exists(a) and os.path.exists(b):
                    results.append(compare(a, b))
            if not results:
                print("%s: no page to compare" % path)
                continue
            worst_difference = max(r[0] for r in results)
            worst_coverage = max(abs(r[1] - 1) for r in results)
            bad = worst_difference > MAX_DIFFERENCE or worst_coverage > MAX_COVERAGE_DEVIATION
            failed = failed or bad
            print("%s: %d pages, difference %.2f, coverage off %.1f%%%s"
                  % (path, len(results), worst_difference, 100 * worst_coverage,
                     "  <-- beyond the limits" if bad else ""))
            by_producer[producer(pdf)].append((worst_difference, worst_coverage, bad))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("\nproducer | files | mean difference | mean coverage off | files beyond")
    for name, rows in sorted(by_producer.items()):
        print("%s | %d | %.2f | %.1f%% | %d"
              % (name, len(rows), sum(r[0] for r in rows) / len(rows),
                 100 * sum(r[1] for r in rows) / len(rows), sum(1 for r in rows if r[2])))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
