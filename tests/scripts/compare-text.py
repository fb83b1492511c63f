#!/usr/bin/python3
"""Compares the page text that the page scanner reports with what `mutool draw -F txt` finds.

Run on demand (not part of the test run):

    tests/scripts/compare-text.py --inspect build/bin/pdf-inspect [FILE.pdf ...]

Without files it takes the PDFs Debian's documentation packages install (/usr/share/doc,
gzipped ones included, and the R manuals). For every page it gathers the text of the events
that `pdf-inspect text` prints and counts how many of the non-blank characters mutool finds on
the same page it holds, compared as multisets after NFKC normalisation (so a ligature glyph
and its letters count alike; mutool's U+FFFD for a glyph it could not map is not counted).
It prints one line per file, then the figures per producer with
the characters missed most often.
"""
import argparse
import collections
import concurrent.futures
import gzip
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata

CORPUS_ROOTS = ["/usr/share/doc", "/usr/share/R/doc/manual"]


def normalised_chars(text):
    # U+FFFD is mutool's mark for a glyph it could not map: no character to look for.
    return collections.Counter(c for c in unicodedata.normalize("NFKC", text)
                               if not c.isspace() and c != "\ufffd")


def pdfinfo(path):
    """The producer and the page count."""
    out = subprocess.run(["pdfinfo", path], capture_output=True, text=True, errors="replace").stdout
    producer, pages = "unknown", 0
    for line in out.splitlines():
        if line.startswith("Producer:"):
            producer = line.split(":", 1)[1].strip() or "unknown"
        elif line.startswith("Pages:"):
            pages = int(line.split(":", 1)[1])
    return producer, pages


def corpus(tmp):
    """The documentation PDFs, each once (gzipped ones unpacked into tmp)."""
    seen, files = set(), []
    for root in CORPUS_ROOTS:
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                path = os.path.join(folder, name)
                if name.endswith(".pdf"):
                    data = open(path, "rb").read()
                elif name.endswith(".pdf.gz"):
                    data = gzip.open(path).read()
                    path = os.path.join(tmp, name[:-3])
                    with open(path, "wb") as f:
                        f.write(data)
                else:
                    continue
                digest = hashlib.sha256(data).hexdigest()
                if data.startswith(b"%PDF") and digest not in seen:
                    seen.add(digest)
                    files.append(path)
    return files


def mutool_pages(path, pages, tmp):
    """Page number -> the text mutool draws for it."""
    out_dir = tempfile.mkdtemp(dir=tmp)
    subprocess.run(["mutool", "draw", "-q", "-F", "txt", "-o", os.path.join(out_dir, "p%d.txt"),
                    path, ",".join(map(str, pages))], capture_output=True)
    texts = {}
    for page in pages:
        name = os.path.join(out_dir, "p%d.txt" % page)
        texts[page] = open(name, encoding="utf-8", errors="replace").read() if os.path.exists(name) else ""
    shutil.rmtree(out_dir, ignore_errors=True)
    return texts


def inspect_page(tool, path, page):
    """(exit status, the page text gathered from the text events)."""
    try:
        r = subprocess.run([tool, "text", path, str(page)], capture_output=True, timeout=300)
    except subprocess.TimeoutExpired:
        return -1, ""
    text = []
    for line in r.stdout.decode("utf-8", errors="replace").splitlines():
        parts = line.rsplit(" ", 4)
        if len(parts) == 5 and len(parts[0]) >= 2:
            text.append(parts[0][1:-1])
    return r.returncode, "".join(text)


def sample(pages, limit):
    if limit <= 0 or pages <= limit:
        return list(range(1, pages + 1))
    step = pages / limit
    return sorted({int(i * step) + 1 for i in range(limit)})


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--inspect", required=True, help="the pdf-inspect program")
    ap.add_argument("--max-pages", type=int, default=0, help="pages per file, spread evenly (0: all)")
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--threshold", type=float, default=98.0)
    ap.add_argument("files", nargs="*")
    args = ap.parse_args()

    tmp = tempfile.mkdtemp(prefix="compare-text-")
    try:
        files = args.files or corpus(tmp)
        per_producer = collections.defaultdict(lambda: {"files": 0, "pages": 0, "total": 0, "matched": 0,
                                                        "low": 0, "failed": 0,
                                                        "missed": collections.Counter()})
        below = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for path in files:
                producer, count = pdfinfo(path)
                pages = sample(count, args.max_pages)
                reference = mutool_pages(path, pages, tmp)
                ours = dict(zip(pages, pool.map(lambda p: inspect_page(args.inspect, path, p), pages)))
                stats = per_producer[producer]
                stats["files"] += 1
                total = matched = failed = low = 0
                for page in pages:
                    status, text = ours[page]
                    want, got = normalised_chars(reference[page]), normalised_chars(text)
                    hit = sum(min(n, got[c]) for c, n in want.items())
                    total += sum(want.values())
                    matched += hit
                    stats["missed"].update({c: n - got[c] for c, n in want.items() if n > got[c]})
                    if status != 0:
                        failed += 1
                    share = 100.0 * hit / sum(want.values()) if want else 100.0
                    if share < args.threshold:
                        low += 1
                        below.append((path, page, share))
                for key, value in (("pages", len(pages)), ("total", total), ("matched", matched),
                                   ("failed", failed), ("low", low)):
                    stats[key] += value
                share = 100.0 * matched / total if total else 100.0
                print("%-60s %5d pages %9d chars %7.3f%% held, %d pages below %.0f%%, %d failed"
                      % (os.path.basename(path), len(pages), total, share, low, args.threshold, failed))
                sys.stdout.flush()
        print()
        print("Per producer:")
        for producer, s in sorted(per_producer.items()):
            share = 100.0 * s["matched"] / s["total"] if s["total"] else 100.0
            top = ", ".join("%r x%d" % (c, n) for c, n in s["missed"].most_common(8))
            print("  %-40s %2d files %5d pages %9d chars %7.3f%% held, %d pages below, %d failed"
                  % (producer, s["files"], s["pages"], s["total"], share, s["low"], s["failed"]))
            if top:
                print("      missed most: " + top)
        if below:
            print()
            print("Pages below %.0f%% (first 20):" % args.threshold)
            for path, page, share in below[:20]:
                print("  %s page %d: %.2f%%" % (os.path.basename(path), page, share))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
