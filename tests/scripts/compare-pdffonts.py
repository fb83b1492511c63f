#!/usr/bin/python3
"""`pdf-inspect fonts` beside poppler's `pdffonts`, page by page: font type, embedding and
ToUnicode of every font object both list. Run on demand, not in CI.

The PDFs: every *.pdf and *.pdf.gz under /usr/share/doc and the R manuals, plus a corpus of
other producers that --make-corpus writes into the corpus folder (once; it is reused) with
Debian tools: groff + ps2pdf (Ghostscript) for man pages, pdftocairo -pdf (cairo) for the
documentation PDFs, LibreOffice Calc for text files, ReportLab and pycairo for Latin and CJK text.

    compare-pdffonts.py [--tool build-rel/bin/pdf-inspect] [--corpus DIR] [--make-corpus]
                        [--max-pages N] [--jobs 3] [--details]

Prints per producer: font rows compared and agreement of type, embedded and ToUnicode, rows
only one tool lists; then every kind of difference with a count and an example.
"""
import argparse
import collections
import gzip
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TOOL = os.path.join(HERE, "..", "..", "build", "bin", "pdf-inspect")
SOURCES = ["/usr/share/doc", "/usr/share/R/doc/manual"]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, **kw)


# ------------------------------------------------------------------ corpus of other producers

def make_corpus(folder):
    os.makedirs(folder, exist_ok=True)
    work = tempfile.mkdtemp(prefix="pdffonts-corpus")
    make_ghostscript(folder)
    make_cairo(folder, work)
    make_libreoffice(folder, work)
    make_reportlab(folder)
    make_pycairo(folder)
    shutil.rmtree(work, ignore_errors=True)


def make_ghostscript(folder):
    # Man pages through groff's PostScript output, in three font families.
    pages = sorted(p for p in os.listdir("/usr/share/man/man1") if p.endswith(".1.gz"))[:90]
    for i, page in enumerate(pages):
        family = ["T", "H", "N"][i % 3]
        with gzip.open(os.path.join("/usr/share/man/man1", page)) as f:
            source = f.read()
        ps = run(["groff", "-man", "-Tps", "-f" + family], input=source).stdout
        if ps:
            out = os.path.join(folder, "gs-" + page.replace(".1.gz", "") + ".pdf")
            run(["ps2pdf", "-", out], input=ps)


def make_cairo(folder, work):
    # The documentation PDFs written again by cairo (first 40 pages).
    for src in find_pdfs(SOURCES, work):
        out = os.path.join(folder, "cairo-" + os.path.basename(src))
        run(["pdftocairo", "-pdf", "-l", "40", src, out])


def make_libreoffice(folder, work):
    # Only Calc is installed: plain-text copyright files open as CSV sheets, in one call.
    texts = []
    for pkg in sorted(os.listdir("/usr/share/doc"))[:60]:
        path = os.path.join("/usr/share/doc", pkg, "copyright")
        if os.path.isfile(path):
            dst = os.path.join(work, "lo-" + pkg + ".csv")
            shutil.copy(path, dst)
            texts.append(dst)
    cjk = os.path.join(work, "lo-cjk-text.csv")
    with open(cjk, "w") as f:
        f.write("日本語のテキスト;中文文本;한국어 텍스트\nLatin text;数字;123\n" * 20)
    texts.append(cjk)
    run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", folder] + texts,
        timeout=1200)


def make_reportlab(folder):
    from reportlab.pdfbase import pdfmetrics
    from reportlab.pdfbase.ttfonts import TTFont
    from reportlab.pdfgen import canvas
    pdfmetrics.registerFont(TTFont("DejaVu", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    faces = ["Helvetica", "Times-Roman", "Courier-Bold", "Symbol", "ZapfDingbats", "DejaVu"]
    for i in range(12):
        c = canvas.Canvas(os.path.join(folder, "rl-%02d.pdf" % i))
        for p in range(3):
            for j, face in enumerate(faces[i % 3:] + faces[:i % 3]):
                c.setFont(face, 12)
                c.drawString(50, 700 - 20 * j, "Page %d %s: Grüße αβγ" % (p + 1, face))
            c.showPage()
        c.save()


def make_pycairo(folder):
    import cairo
    for i, family in enumerate(["Noto Sans CJK JP", "DejaVu Serif", "Liberation Sans",
                                "Noto Serif CJK SC", "Nimbus Roman"]):
        surface = cairo.PDFSurface(os.path.join(folder, "pycairo-%d.pdf" % i), 300, 200)
        ctx = cairo.Context(surface)
        ctx.select_font_face(family)
        ctx.set_font_size(14)
        for line, text in enumerate(["Hello, world", "日本語 中文 한국어", "Ωπ≈ fi fl"]):
            ctx.move_to(10, 30 + 30 * line)
            ctx.show_text(text)
        surface.show_page()
        surface.finish()


# ------------------------------------------------------------------ comparison

def find_pdfs(folders, work):
    found = []
    for folder in folders:
        for root, _dirs, files in os.walk(folder):
            for name in sorted(files):
                path = os.path.join(root, name)
                if name.lower().endswith(".pdf"):
                    found.append(path)
                elif name.lower().endswith(".pdf.gz"):
                    dst = os.path.join(work, name[:-3])
                    with gzip.open(path) as f, open(dst, "wb") as out:
                        out.write(f.read())
                    found.append(dst)
    # The R manuals come twice (doc and R's own folder): keep one of each name.
    seen, unique = set(), []
    for path in found:
        key = (os.path.basename(path), os.path.getsize(path))
        if key not in seen:
            seen.add(key)
            unique.append(path)
    return unique


def info(pdf):
    out = run(["pdfinfo", pdf], text=True, errors="replace").stdout
    pages = re.search(r"^Pages:\s+(\d+)", out, re.M)
    producer = re.search(r"^Producer:\s+(.*)$", out, re.M)
    name = producer.group(1).strip() if producer else "(none)"
    # Group versions together: "pdfTeX-1.40.24" and "pdfTeX-1.40.22" are one producer.
    name = re.sub(r"[-\s]*\(?v?\d[\w.\-]*\)?", "", name).strip() or "(none)"
    return (int(pages.group(1)) if pages else 0), name


def pdffonts_page(pdf, page):
    out = run(["pdffonts", "-f", str(page), "-l", str(page), pdf], text=True,
              errors="replace").stdout.splitlines()
    rows = {}
    if len(out) < 2:
        return rows
    dashes = [m.span() for m in re.finditer(r"-+", out[1])]
    for line in out[2:]:
        cols = [line[a:b].strip() for a, b in dashes[:6]] + [line[dashes[6][0]:].strip()]
        num, gen = cols[6].split()
        rows[(int(num), int(gen))] = (cols[1], cols[3], cols[5], cols[0])
    return rows


def ours_page(tool, pdf, page):
    r = run([tool, "fonts", pdf, str(page)], text=True, errors="replace")
    rows = {}
    for line in r.stdout.splitlines():
        cells = line.split("\t")
        if len(cells) >= 7:
            num, gen = cells[1].split()
            rows[(int(num), int(gen))] = (cells[2], cells[4], cells[5], cells[3])
    return rows, r.returncode


def compare_file(args):
    tool, pdf, max_pages = args
    pages, producer = info(pdf)
    result = collections.Counter()
    diffs = []
    for page in range(1, min(pages, max_pages) + 1):
        theirs = pdffonts_page(pdf, page)
        ours, status = ours_page(tool, pdf, page)
        result["pages"] += 1
        if status != 0:
            result["failed pages"] += 1
        for key in set(theirs) | set(ours):
            if key not in ours:
                result["only pdffonts"] += 1
                diffs.append(("only pdffonts", theirs[key][0], "", pdf, page, key))
                continue
            if key not in theirs:
                result["only ours"] += 1
                diffs.append(("only ours", ours[key][0], "", pdf, page, key))
                continue
            result["rows"] += 1
            for i, field in enumerate(["type", "emb", "uni"]):
                if ours[key][i] == theirs[key][i]:
                    result[field] += 1
                else:
                    diffs.append((field, ours[key][i], theirs[key][i], pdf, page, key))
    return pdf, producer, result, diffs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default=DEFAULT_TOOL)
    ap.add_argument("--corpus", default=os.path.join(tempfile.gettempdir(), "pdffonts-corpus"))
    ap.add_argument("--make-corpus", action="store_true")
    ap.add_argument("--max-pages", type=int, default=400)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--details", action="store_true", help="list every difference")
    args = ap.parse_args()
    if args.make_corpus and not os.path.isdir(args.corpus):
        make_corpus(args.corpus)
    work = tempfile.mkdtemp(prefix="pdffonts-compare")
    folders = SOURCES + ([args.corpus] if os.path.isdir(args.corpus) else [])
    pdfs = find_pdfs(folders, work)
    print("%d PDFs" % len(pdfs))
    per_producer = collections.defaultdict(collections.Counter)
    files = collections.Counter()
    kinds = collections.defaultdict(list)
    with multiprocessing.Pool(args.jobs) as pool:
        for pdf, producer, result, diffs in pool.imap_unordered(
                compare_file, [(args.tool, p, args.max_pages) for p in pdfs]):
            per_producer[producer].update(result)
            files[producer] += 1
            for field, ours, theirs, path, page, key in diffs:
                kinds[(field, ours, theirs)].append((path, page, key))
    shutil.rmtree(work, ignore_errors=True)

    print("\n%-28s %5s %6s %7s %7s %7s %7s %7s %6s" % (
        "producer", "files", "pages", "fonts", "type", "emb", "uni", "onlyPF", "onlyUs"))
    total = collections.Counter()
    for producer in sorted(per_producer, key=lambda p: -per_producer[p]["rows"]):
        r = per_producer[producer]
        total.update(r)
        total["files"] += files[producer]
        n = max(r["rows"], 1)
        print("%-28s %5d %6d %7d %6.2f%% %6.2f%% %6.2f%% %7d %6d" % (
            producer[:28], files[producer], r["pages"], r["rows"], 100.0 * r["type"] / n,
            100.0 * r["emb"] / n, 100.0 * r["uni"] / n, r["only pdffonts"], r["only ours"]))
    n = max(total["rows"], 1)
    print("%-28s %5d %6d %7d %6.2f%% %6.2f%% %6.2f%% %7d %6d" % (
        "all", total["files"], total["pages"], total["rows"], 100.0 * total["type"] / n,
        100.0 * total["emb"] / n, 100.0 * total["uni"] / n, total["only pdffonts"],
        total["only ours"]))
    if total["failed pages"]:
        print("pages where pdf-inspect failed: %d" % total["failed pages"])
    print("\ndifferences (field: ours / pdffonts): count, example")
    for (field, ours, theirs), where in sorted(kinds.items(), key=lambda kv: -len(kv[1])):
        path, page, key = where[0]
        print("  %s: %s / %s: %d, e.g. %s page %d object %d %d" % (
            field, ours or "-", theirs or "-", len(where), path, page, key[0], key[1]))
        if args.details:
            for path, page, key in where[1:]:
                print("      %s page %d object %d %d" % (path, page, key[0], key[1]))


if __name__ == "__main__":
    main()
