#!/usr/bin/python3
"""Path events per page of `pdf-inspect scan` beside the fill and stroke calls of `mutool trace`.

Run on demand, not in CI. For each PDF found under the given folders (default /usr/share/doc)
it scans up to --pages pages and prints one line per page:

    FILE PAGE  ours: EVENTS (paints PAINTS)  mutool: FILLS fill + STROKES stroke  diff

`paints` counts a stroke-and-fill event twice, as mutool reports it as two calls. The scanner
splits large right-angled paths into their parts and drops invisible ones, so the numbers are
not expected to be equal: the summary at the end lists the pages that differ most.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TOOL = os.path.join(HERE, "..", "..", "build", "bin", "pdf-inspect")


def find_pdfs(folders, limit):
    found = []
    for folder in folders:
        for root, _dirs, files in os.walk(folder):
            for name in sorted(files):
                if name.lower().endswith(".pdf"):
                    found.append(os.path.join(root, name))
                    if len(found) >= limit:
                        return found
    return found


def page_count(pdf):
    r = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    m = re.search(r"^Pages:\s+(\d+)", r.stdout, re.M)
    return int(m.group(1)) if m else 0


def ours(tool, pdf, page):
    r = subprocess.run([tool, "scan", pdf, str(page)], capture_output=True, text=True,
                       errors="replace", timeout=120)
    if r.returncode != 0:
        return None
    events = paints = 0
    for line in r.stdout.splitlines():
        parts = line.split()
        if len(parts) < 2 or parts[0] not in ("path", "pattern"):
            continue
        events += 1
        paints += ("S" in parts[1]) + ("F" in parts[1])
    return events, paints


def mutool(pdf, page):
    r = subprocess.run(["mutool", "trace", pdf, str(page)], capture_output=True, text=True,
                       errors="replace", timeout=120)
    if r.returncode != 0:
        return None
    return r.stdout.count("<fill_path"), r.stdout.count("<stroke_path")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folders", nargs="*", default=["/usr/share/doc"])
    parser.add_argument("--tool", default=DEFAULT_TOOL, help="pdf-inspect to run")
    parser.add_argument("--files", type=int, default=40, help="at most this many PDFs")
    parser.add_argument("--pages", type=int, default=5, help="at most this many pages a file")
    args = parser.parse_args()
    if not os.access(args.tool, os.X_OK):
        sys.exit("pdf-inspect not found at %s (use --tool)" % args.tool)

    rows = []
    failures = 0
    for pdf in find_pdfs(args.folders, args.files):
        for page in range(1, min(page_count(pdf), args.pages) + 1):
            a = ours(args.tool, pdf, page)
            b = mutool(pdf, page)
            if a is None or b is None:
                failures += 1
                print("%s %d  failed: %s" % (pdf, page, "ours" if a is None else "mutool"))
                continue
            diff = a[1] - (b[0] + b[1])
            rows.append((pdf, page, a, b, diff))
            print("%s %d  ours: %d (paints %d)  mutool: %d fill + %d stroke  %+d"
                  % (pdf, page, a[0], a[1], b[0], b[1], diff))

    if not rows:
        print("no pages compared")
        return
    same = sum(1 for r in rows if r[4] == 0)
    total_ours = sum(r[2][1] for r in rows)
    total_mutool = sum(r[3][0] + r[3][1] for r in rows)
    print()
    print("pages compared: %d, equal paint counts: %d, failures: %d" % (len(rows), same, failures))
    print("paints: ours %d, mutool %d" % (total_ours, total_mutool))
    print("largest differences:")
    for pdf, page, a, b, diff in sorted(rows, key=lambda r: -abs(r[4]))[:10]:
        print("  %+d  %s page %d (ours %d events, mutool %d + %d)" % (diff, pdf, page, a[0],
                                                                     b[0], b[1]))


if __name__ == "__main__":
    main()
