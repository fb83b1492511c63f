#!/usr/bin/python3
"""Word-processing fidelity of vellumcore-cli on PDFs of known text and of drawings, beside
mutool's DOCX and LibreOffice's PDF import (run on demand, not part of the test suite).

  /usr/bin/python3 tests/fidelity/docx_fidelity.py [--cli PATH] [--seed N] [--no-aside]
                                                   [--no-render] [--keep DIR] [--check]
                                                   [--verbose]

Cases, per kind:
- office: documents with headings, lists, bold and italic words, a two-column section and
  several pages; paper: two-column articles, hyphenation off, set by LaTeX and by groff's ms
  macros. The tuned cases are in tests/fixtures/docx-fidelity, made by its make_fixtures.py
  (which writes the known text of every NAME.pdf in NAME.json) when they are missing; the aside
  cases are made at every run by the same generator from other seeds (--seed, random unless
  given; printed) and partly other producers (reportlab, latex + dvips + ps2pdf), so that nobody
  tunes against them. A producer whose programs are not installed is skipped, with one line
  saying so.
- table: tests/fixtures/tables/*.pdf with their cells in NAME.json, row by row; every cell is a
  known paragraph. Tuned: the latex, calc and reportlab tables; aside: html and tbl.
- sampler: one-page PDFs of cairo, LibreOffice, groff, pdfTeX, XeTeX and Chromium
  (tests/fixtures/docx-producers, made by its make_producer_pages.py, committed), each with
  ligature words, words broken at line ends, a bulleted list in a symbol font, "3.14159, -42",
  Arabic and Hebrew lines with digits and a Latin word, and serif, sans and monospaced
  paragraphs; aside: the same producers from other seeds, and reportlab.
- drawing: tests/fixtures/docx-drawings/*.pdf (photos, clipped and soft-masked images, shadings,
  a tiling pattern, shapes, an annotation, a page gradient) with the pictures each page must
  keep in NAME.json (its "media", a merged group of overlapping pictures once); tuned. Their
  text is not scored.

Every PDF is converted by our CLI (`convert --format docx --workers 1`), by
`mutool convert -F docx` and by LibreOffice's PDF import (`soffice --infilter=writer_pdf_import
--convert-to docx`, all PDFs in one call, its time shared out by pages), in the same run; each
DOCX is read with python3-docx: its body in order, a paragraph's runs, text boxes after the
paragraph holding them, a table's cells row by row from w:tr/w:tc (mutool writes no w:tblGrid).
Scores, per output, kind, producer and set (and all producers of a kind and set together):
- order: 1 - Levenshtein distance / longer length, of the whole text against the known text
  (paragraphs joined by a blank, NFKC, blanks collapsed, list bullets and numbers left out on
  both sides), summed over the documents;
- whole: the share of the words of known paragraphs that one output paragraph holds whole;
- marked / plain: the output's words are matched to the known words in order; of the matched
  words that are bold or italic, the share that python3-docx reads with the same marks (bold
  where bold, italic where italic), and of the others, the share it reads plain (the tables
  carry no marks: not scored);
- bad parts: parts that fail `xmllint --noout`, and parts with a w:t holding markup (a w:br
  inside a w:t, as an element or as escaped text; python3-docx reads no text after such a
  w:br, and that loss shows in the order and whole scores);
- pics: pictures kept, the share of the source's pictures (its pages' "media" together) that
  the DOCX holds (v:imagedata and a:blip outside mc:Fallback, at most as many as the source
  has);
- render: rendered closeness, every DOCX printed to PDF by LibreOffice (one call per output)
  and each page rendered at 72 dpi by `mutool draw`, as is the source page; per page the mean
  absolute difference of the RGB samples (0-255; a printed page of another size is scaled to
  the source's; a page the print lacks counts against a white page), the median over the
  pages of the group (--no-render skips the rendering, not the printing);
- s/page: conversion time per page; x mutool: ours against mutool's on the same pages.

A second table scores what a reader sees (per output, kind, producer and set; "-" where the
pages hold no such case):
- pages=: the share of documents whose DOCX LibreOffice prints (`soffice --convert-to pdf`,
  `pdfinfo`) on the source's page count; worst+: the most pages over the source's, in percent;
- class: of the words of paragraphs whose face class is known (the sampler), the share that the
  printed DOCX sets in a face of the same class (serif, sans, mono; `mutool draw -F stext` of
  the print, a symbol face not scored);
- lig: ligature words read as often as the known text has them (no "offﬀice"); codes: pages
  without a ligature code (U+FB00-U+FB06) left in; hyph: words the source breaks at a line end
  read whole; boxes: pages with a list and no private-use code (an empty box); nums: "3.14159,
  -42" with its blank; rtl: right-to-left lines in logical order (NFKC on both sides);
- pptx: the words of our PPTX (`convert --format pptx`, its slides' a:t) against the words of
  our DOCX, as multisets; for LibreOffice its PDF import to PPTX against its DOCX (mutool writes
  no PPTX).

--check exits 1 when our DOCX misses a goal on a kind (tuned and aside together): order 99%
(on every producer too), whole 90%, marked and plain 99%, pictures kept 100%, no bad part, time
per page at most 3 x mutool's, rendered closeness no worse than mutool's DOCX printed alike,
printed on the source's page count for 95% of documents and never more than 10% over, every
word's face class kept, and every reader check (lig, codes, hyph, boxes, nums, rtl) and the
PPTX's words at 100%.
"""
import argparse
import difflib
import glob
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata
import zipfile

import Levenshtein

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "docx-fidelity")
TABLES = os.path.join(ROOT, "tests", "fixtures", "tables")
DRAWINGS = os.path.join(ROOT, "tests", "fixtures", "docx-drawings")
PRODUCER_PAGES = os.path.join(ROOT, "tests", "fixtures", "docx-producers")
sys.path.insert(0, FIXTURES)
sys.path.insert(0, PRODUCER_PAGES)
import make_fixtures  # noqa: E402
import make_producer_pages  # noqa: E402
import reader_checks  # noqa: E402

KINDS = ["office", "paper", "sampler", "table", "drawing"]
OUTPUTS = ["ours", "mutool", "lo"]
ASIDE_TABLE_PRODUCERS = ("html", "tbl")
GOALS = {"order": 99.0, "whole": 90.0, "marked": 99.0, "plain": 99.0, "pictures": 100.0,
         "speed": 3.0, "pages equal": 95.0, "pages over": 10.0, "class": 100.0}
# The reader checks of reader_checks.py and the PPTX's words, each at 100%.
CHECKS = ["ligatures", "ligature codes", "hyphens", "boxes", "numbers", "rtl", "pptx"]
CHECK_HEADS = {"ligatures": "lig", "ligature codes": "codes", "hyphens": "hyph",
               "boxes": "boxes", "numbers": "nums", "rtl": "rtl", "pptx": "pptx"}
RENDER_DPI = 72

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
V = "{urn:schemas-microsoft-com:vml}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
MC = "{http://schemas.openxmlformats.org/markup-compatibility/2006}"
LIST_MARKER = re.compile(r"^\s*(?:[\u2022\u25e6\u25aa\u2023\u2219\u00b7\u25cf\u25a0\uf0b7\-\u2013*]"
                         r"|\(?\d{1,3}[.)])\s+")


def norm(text):
    return " ".join(unicodedata.normalize("NFKC", text).split())


def unmarked(text):
    return LIST_MARKER.sub("", text, count=1)


# ---------------------------------------------------------------- known text

class Para:
    """A paragraph: its text and per word (bold, italic)."""

    def __init__(self, chars):
        # chars: [(character, bold, italic)]
        self.chars = chars
        self.text = "".join(c for c, _, _ in chars)

    def words(self):
        out, word = [], []
        for c, b, i in self.chars:
            if c.isspace():
                if word:
                    out.append(word)
                word = []
            else:
                word.append((c, b, i))
        if word:
            out.append(word)
        return [(norm("".join(c for c, _, _ in w)), all(b for _, b, _ in w),
                 all(i for _, _, i in w)) for w in out]


def strip_marker(para):
    m = LIST_MARKER.match(para.text)
    return Para(para.chars[m.end():]) if m else para


def known_paragraphs(truth):
    if "rows" in truth:
        return [Para([(c, False, False) for c in cell["text"]])
                for row in truth["rows"] for cell in row if norm(cell["text"])]
    paras = []
    for p in truth["paragraphs"]:
        chars = [(c, bold, italic) for text, bold, italic in p["runs"] for c in text]
        paras.append(Para(chars))
    return paras


# ---------------------------------------------------------------- reading a DOCX

def effective(flag, styles, attr):
    """A run's own bold or italic, else its character style's, else its paragraph style's."""
    if flag is not None:
        return bool(flag)
    for style in styles:
        while style is not None:
            value = getattr(style.font, attr)
            if value is not None:
                return bool(value)
            style = style.base_style
    return False


def read_docx(path):
    """Output paragraphs in body order; table cells row by row, text boxes after their host."""
    import docx
    from docx.text.paragraph import Paragraph
    from docx.text.run import Run

    doc = docx.Document(path)
    paras = []

    def style_of(obj):
        try:
            return obj.style
        except Exception:  # a style id the styles part does not define
            return None

    def run_chars(r_el, para, pstyle):
        run = Run(r_el, para)
        styles = (style_of(run), pstyle)
        bold = effective(run.bold, styles, "bold")
        italic = effective(run.italic, styles, "italic")
        return [(c, bold, italic) for c in run.text]

    def paragraph(p_el):
        para = Paragraph(p_el, doc._body)
        pstyle = style_of(para)
        chars, boxes = [], []

        def boxes_in(el):
            # An mc:Fallback repeats its mc:Choice (LibreOffice writes each text box twice).
            for child in el:
                if child.tag == W + "txbxContent":
                    boxes.append(child)
                elif child.tag != MC + "Fallback":
                    boxes_in(child)

        def walk(el):
            for child in el:
                if child.tag == W + "txbxContent":
                    boxes.append(child)
                elif child.tag == W + "r":
                    chars.extend(run_chars(child, para, pstyle))
                    boxes_in(child)
                elif child.tag not in (W + "pPr", MC + "Fallback"):
                    walk(child)

        walk(p_el)
        paras.append(Para(chars))
        for box in boxes:
            block(box)

    def block(el):
        for child in el:
            if child.tag == W + "p":
                paragraph(child)
            elif child.tag == W + "tbl":
                for tr in child.iter(W + "tr"):
                    for tc in tr.findall(W + "tc"):
                        block(tc)
            elif child.tag in (W + "sdt", W + "sdtContent", W + "customXml"):
                block(child)

    block(doc.element.body)
    return paras


def bad_parts(path):
    """Names of parts that fail xmllint or hold markup inside a w:t."""
    bad = []
    work = tempfile.mkdtemp()
    try:
        with zipfile.ZipFile(path) as z:
            for name in z.namelist():
                if not (name.endswith(".xml") or name.endswith(".rels")):
                    continue
                data = z.read(name)
                part = os.path.join(work, "part.xml")
                with open(part, "wb") as f:
                    f.write(data)
                if subprocess.run(["xmllint", "--noout", part], capture_output=True).returncode:
                    bad.append(name + " (xmllint)")
                    continue
                if markup_in_text(data):
                    bad.append(name + " (markup in w:t)")
    except zipfile.BadZipFile:
        bad.append("(not a zip)")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return bad


def docx_pictures(path):
    """Pictures the body refers to: v:imagedata and a:blip, those of an mc:Fallback left out
    (it repeats its mc:Choice)."""
    import xml.etree.ElementTree as ET
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("word/document.xml"))
    count = 0

    def walk(element):
        nonlocal count
        for child in element:
            if child.tag == MC + "Fallback":
                continue
            if child.tag in (V + "imagedata", A + "blip"):
                count += 1
            walk(child)

    walk(root)
    return count


def markup_in_text(data):
    import xml.etree.ElementTree as ET
    try:
        root = ET.fromstring(data)
    except ET.ParseError:
        return True
    for t in root.iter(W + "t"):
        if len(t) or "<w:br" in (t.text or ""):
            return True
    return False


# ---------------------------------------------------------------- scores

class Score:
    FIELDS = ("docs", "failed", "pages", "dist", "length", "words", "whole", "marked",
              "marked_ok", "plain", "plain_ok", "pictures", "pictures_kept", "bad", "seconds",
              "peer_seconds", "printed", "pages_equal", "class_right", "class_asked")

    def __init__(self):
        for f in self.FIELDS:
            setattr(self, f, 0)
        # Per page, the mean difference of the printed DOCX from the source page.
        self.differences = []
        # Per printed document, its pages over the source's, in percent (negative: fewer).
        self.overs = []
        # Per reader check, [right, asked].
        self.checks = {c: [0, 0] for c in CHECKS}

    def add(self, other):
        for f in self.FIELDS:
            setattr(self, f, getattr(self, f) + getattr(other, f))
        self.differences.extend(other.differences)
        self.overs.extend(other.overs)
        for c in CHECKS:
            for i in (0, 1):
                self.checks[c][i] += other.checks[c][i]

    def worst_over(self):
        return max(self.overs) if self.overs else None

    def check(self, name):
        right, asked = self.checks[name]
        return percent(right, asked)

    def render(self):
        """The median of the pages' differences, or None."""
        values = sorted(self.differences)
        if not values:
            return None
        middle = len(values) // 2
        return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def score(known, out, marks):
    s = Score()
    known = [strip_marker(p) for p in known]
    out = [strip_marker(p) for p in out]
    a = norm(" ".join(p.text for p in known))
    b = norm(" ".join(p.text for p in out))
    s.dist = Levenshtein.distance(a, b)
    s.length = max(len(a), len(b))

    held = [" %s " % norm(p.text) for p in out]
    for p in known:
        words = p.words()
        s.words += len(words)
        text = " %s " % norm(p.text)
        if text.strip() and any(text in h for h in held):
            s.whole += len(words)

    if marks:
        kw = [w for p in known for w in p.words()]
        ow = [w for p in out for w in p.words()]
        matcher = difflib.SequenceMatcher(None, [w[0] for w in kw], [w[0] for w in ow],
                                          autojunk=False)
        for block in matcher.get_matching_blocks():
            for k in range(block.size):
                truth, got = kw[block.a + k], ow[block.b + k]
                if truth[1] or truth[2]:
                    s.marked += 1
                    s.marked_ok += int(got[1] == truth[1] and got[2] == truth[2])
                else:
                    s.plain += 1
                    s.plain_ok += int(not got[1] and not got[2])
    return s


# ---------------------------------------------------------------- conversions

def timed(args):
    start = time.monotonic()
    r = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                       errors="replace")
    return r.returncode, time.monotonic() - start, r.stderr


def convert_ours(cli, pdf, out):
    status, seconds, err = timed([cli, "convert", pdf, "--format", "docx", "--workers", "1",
                                  "--out", out])
    return (status == 0 and os.path.exists(out)), seconds, err.strip().splitlines()[-1:]


def convert_ours_pptx(cli, pdf, out):
    status, _, _ = timed([cli, "convert", pdf, "--format", "pptx", "--workers", "1", "--out", out])
    return status == 0 and os.path.exists(out)


def convert_mutool(pdf, out):
    status, seconds, err = timed(["mutool", "convert", "-F", "docx", "-o", out, pdf])
    return (status == 0 and os.path.exists(out)), seconds, err.strip().splitlines()[-1:]


def convert_libreoffice(pdfs, work, target="docx:MS Word 2007 XML",
                        infilter="writer_pdf_import", out_name="lo-out"):
    """LibreOffice's PDF import of every PDF in one call ({name: pdf}); answers the seconds of
    the call. NAME.docx (or the target's extension) lands in work/OUT_NAME."""
    names = os.path.join(work, "lo-in")
    out = os.path.join(work, out_name)
    os.makedirs(names, exist_ok=True)
    os.makedirs(out, exist_ok=True)
    inputs = []
    for name, pdf in pdfs.items():
        link = os.path.join(names, name + ".pdf")
        if not os.path.lexists(link):
            os.symlink(os.path.abspath(pdf), link)
        inputs.append(link)
    status, seconds, _ = timed(["soffice", "-env:UserInstallation=file://" +
                                os.path.join(work, "lo-profile"), "--headless", "--norestore",
                                "--infilter=" + infilter, "--convert-to", target,
                                "--outdir", out] + inputs)
    return seconds


def print_with_libreoffice(documents, work):
    """Prints every DOCX ({key: path}) to PDF in one call; answers {key: PDF path}, the PDF
    present or not (soffice's status says nothing: the files are judged)."""
    names = os.path.join(work, "print-in")
    out = os.path.join(work, "print-out")
    os.makedirs(names, exist_ok=True)
    os.makedirs(out, exist_ok=True)
    inputs, printed = [], {}
    for key, path in documents.items():
        link = os.path.join(names, key + ".docx")
        if not os.path.lexists(link):
            os.symlink(os.path.abspath(path), link)
        inputs.append(link)
        printed[key] = os.path.join(out, key + ".pdf")
    if inputs:
        subprocess.run(["soffice", "-env:UserInstallation=file://" +
                        os.path.join(work, "lo-profile"), "--headless", "--norestore",
                        "--convert-to", "pdf", "--outdir", out] + inputs,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return printed


def rendered_pages(pdf, folder):
    """The pages of a PDF at RENDER_DPI as RGB images, in order; [] when it cannot be read."""
    from PIL import Image
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["mutool", "draw", "-q", "-r", str(RENDER_DPI), "-o",
                    os.path.join(folder, "page-%d.png"), pdf], capture_output=True)
    pages = []
    while True:
        path = os.path.join(folder, "page-%d.png" % (len(pages) + 1))
        if not os.path.exists(path):
            return pages
        with Image.open(path) as image:
            pages.append(image.convert("RGB"))


def page_differences(source, printed):
    """Per source page, the mean absolute difference (0-255) of the printed page from it."""
    from PIL import Image, ImageChops, ImageStat
    out = []
    for i, want in enumerate(source):
        got = printed[i] if i < len(printed) else Image.new("RGB", want.size, "white")
        if got.size != want.size:
            got = got.resize(want.size)
        out.append(sum(ImageStat.Stat(ImageChops.difference(got, want)).mean) / 3.0)
    return out


def drawing_cases():
    return [("tuned", p, DRAWINGS) for p in sorted(glob.glob(os.path.join(DRAWINGS, "*.json")))]


def cases(work, seed, aside):
    """[(set, json path, folder of its PDF)]"""
    said = set()

    def say(line):
        if line not in said:
            said.add(line)
            print(line)

    tuned = make_fixtures.runnable(make_fixtures.TUNED, say)
    missing = [c for c in tuned if not os.path.exists(os.path.join(FIXTURES, c[0] + ".json"))]
    if missing:
        make_fixtures.make_cases(FIXTURES, missing)
    out = [("tuned", os.path.join(FIXTURES, c[0] + ".json"), FIXTURES) for c in tuned]
    for p in sorted(glob.glob(os.path.join(TABLES, "*.json"))):
        producer = os.path.basename(p).split("-")[0]
        out.append(("aside" if producer in ASIDE_TABLE_PRODUCERS else "tuned", p, TABLES))
    producers = make_producer_pages.runnable(make_producer_pages.TUNED, say)
    missing = [c for c in producers
               if not os.path.exists(os.path.join(PRODUCER_PAGES, c[0] + ".json"))]
    if missing:
        make_producer_pages.make_cases(PRODUCER_PAGES, missing)
    out.extend(("tuned", os.path.join(PRODUCER_PAGES, c[0] + ".json"), PRODUCER_PAGES)
               for c in producers)
    out.extend(drawing_cases())
    if aside:
        folder = os.path.join(work, "aside-producers")
        os.makedirs(folder, exist_ok=True)
        pages = make_producer_pages.runnable(make_producer_pages.aside_cases(seed), say)
        for p in make_producer_pages.make_cases(folder, pages):
            out.append(("aside", p, folder))
        folder = os.path.join(work, "aside")
        os.makedirs(folder, exist_ok=True)
        aside_cases = make_fixtures.runnable(make_fixtures.aside_cases(seed), say)
        for p in make_fixtures.make_cases(folder, aside_cases):
            out.append(("aside", p, folder))
    return out


def reader_scores(s, d, output, known, printed_pdf):
    """Adds to s what a reader sees of one output: printed pages, face classes, the reader
    checks and the PPTX's words."""
    truth = d["truth"]
    printed_pages = (reader_checks.page_count(printed_pdf)
                     if printed_pdf and os.path.exists(printed_pdf) else 0)
    if d["pages"]:
        s.printed = 1
        s.pages_equal = int(printed_pages == d["pages"])
        s.overs = [100.0 * (printed_pages - d["pages"]) / d["pages"]] if printed_pages else [100.0]
    classes = reader_checks.known_classes(truth) if d["kind"] != "drawing" else []
    if classes:
        words = reader_checks.printed_words(printed_pdf) if printed_pages else []
        s.class_right, s.class_asked = reader_checks.classes_kept(classes, words)
    if d["kind"] == "drawing":
        return
    docx_path = os.path.join(d["out_dir"], output + ".docx")
    document = "\n".join(p.text for p in read_docx(docx_path))
    known_text = "\n".join(p.text for p in known)
    for name, value in reader_checks.reader_checks(truth, known_text, document).items():
        s.checks[name] = list(value)
    pptx = os.path.join(d["out_dir"], output + ".pptx")
    if os.path.exists(pptx):
        s.checks["pptx"] = list(reader_checks.same_words(document, reader_checks.pptx_text(pptx)))
    elif output == "ours":
        s.checks["pptx"] = [0, len(reader_checks.text_words(document))]


def pdf_pages(pdf):
    try:
        return make_fixtures.page_count(pdf)
    except (OSError, ValueError):
        return 0


# ---------------------------------------------------------------- report

def percent(part, whole):
    return 100.0 * part / whole if whole else None


def shown(value, wide=7):
    return ("%*.1f%%" % (wide - 1, value)) if value is not None else "%*s" % (wide, "-")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "bin", "vellumcore-cli"))
    parser.add_argument("--seed", type=int, help="seed of the aside cases [random]")
    parser.add_argument("--no-aside", action="store_true", help="score the tuned cases only")
    parser.add_argument("--no-render", action="store_true",
                        help="leave out the rendered closeness (the DOCX are still printed: pages, faces)")
    parser.add_argument("--keep", help="keep the cases and outputs in this folder")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1, 10 ** 6)
    work = args.keep or tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    totals = {}
    try:
        all_cases = cases(work, seed, not args.no_aside)
        print("aside cases: %s" % ("none" if args.no_aside else "seed %d" % seed))
        documents = []
        for which, truth_path, folder in all_cases:
            with open(truth_path, encoding="utf-8") as f:
                truth = json.load(f)
            pdf = os.path.join(folder, truth["pdf"])
            name = os.path.splitext(truth["pdf"])[0]
            if folder == DRAWINGS:
                # The drawing fixtures' names may repeat other folders' ("writer").
                name = "drawing-" + name
                kind = "drawing"
            elif folder == PRODUCER_PAGES:
                name = "sampler-" + name
                kind = truth["kind"]
            else:
                kind = truth.get("kind") if "paragraphs" in truth else "table"
            producer = truth.get("producer") or os.path.basename(pdf).split("-")[0]
            pages = truth.get("pages") if isinstance(truth.get("pages"), int) else pdf_pages(pdf)
            out_dir = os.path.join(work, "out", name)
            os.makedirs(out_dir, exist_ok=True)
            got = {"ours": convert_ours(args.cli, pdf, os.path.join(out_dir, "ours.docx")),
                   "mutool": convert_mutool(pdf, os.path.join(out_dir, "mutool.docx"))}
            if kind != "drawing":
                convert_ours_pptx(args.cli, pdf, os.path.join(out_dir, "ours.pptx"))
            documents.append({"name": name, "which": which, "truth": truth, "pdf": pdf,
                              "kind": kind, "producer": producer, "pages": pages,
                              "out_dir": out_dir, "got": got})

        # LibreOffice converts whole batches faster than file by file: one call for every
        # PDF, its time shared out by pages.
        seconds = convert_libreoffice({d["name"]: d["pdf"] for d in documents}, work)
        all_pages = sum(d["pages"] for d in documents) or 1
        for d in documents:
            made = os.path.join(work, "lo-out", d["name"] + ".docx")
            ok = os.path.exists(made)
            if ok:
                shutil.copy(made, os.path.join(d["out_dir"], "lo.docx"))
            d["got"]["lo"] = (ok, seconds * d["pages"] / all_pages,
                              [] if ok else ["LibreOffice wrote no DOCX"])
        # Its slides, to set beside its DOCX as ours are.
        convert_libreoffice({d["name"]: d["pdf"] for d in documents if d["kind"] != "drawing"},
                            work, "pptx", "impress_pdf_import", "lo-pptx")
        for d in documents:
            made = os.path.join(work, "lo-pptx", d["name"] + ".pptx")
            if os.path.exists(made):
                shutil.copy(made, os.path.join(d["out_dir"], "lo.pptx"))

        # Every DOCX printed: its page count, its faces' classes and the rendered closeness.
        differences = {}
        printed = print_with_libreoffice(
            {"%s--%s" % (d["name"], output): os.path.join(d["out_dir"], output + ".docx")
             for d in documents for output in OUTPUTS if d["got"][output][0]}, work)
        if not args.no_render:
            for d in documents:
                source = rendered_pages(d["pdf"], os.path.join(work, "render", d["name"]))
                for output in OUTPUTS:
                    key = "%s--%s" % (d["name"], output)
                    folder = os.path.join(work, "render", key)
                    pages_of = (rendered_pages(printed[key], folder)
                                if key in printed and os.path.exists(printed[key]) else [])
                    differences[key] = page_differences(source, pages_of)

        for d in documents:
            truth, kind = d["truth"], d["kind"]
            known = known_paragraphs(truth) if kind != "drawing" else []
            want_pictures = (sum(p["media"] for p in truth["pages"]) if kind == "drawing"
                             else 0)
            for output in OUTPUTS:
                ok, seconds, err = d["got"][output]
                key = (output, kind, d["producer"], d["which"])
                total = totals.setdefault(key, Score())
                docx_path = os.path.join(d["out_dir"], output + ".docx")
                s = Score()
                if ok:
                    try:
                        if kind != "drawing":
                            s = score(known, read_docx(docx_path), kind != "table")
                        s.pictures = want_pictures
                        s.pictures_kept = min(want_pictures, docx_pictures(docx_path))
                        s.bad = len(bad_parts(docx_path))
                    except Exception as e:  # a DOCX python3-docx cannot read
                        ok, err = False, ["python3-docx: %s" % e]
                if not ok:
                    # A document that did not convert loses all its text and pictures.
                    s = Score()
                    s.failed = 1
                    s.length = s.dist = len(norm(" ".join(p.text for p in known)))
                    s.words = sum(len(p.words()) for p in known)
                    s.pictures = want_pictures
                s.docs, s.pages, s.seconds = 1, d["pages"], seconds
                s.peer_seconds = d["got"]["mutool"][1]
                s.differences = differences.get("%s--%s" % (d["name"], output), [])
                if ok:
                    reader_scores(s, d, output, known, printed.get("%s--%s" % (d["name"],
                                                                             output)))
                total.add(s)
                if args.verbose:
                    render = s.render()
                    print("%-28s %-6s %s order %s whole %s marked %s plain %s pics %s render %s "
                          "bad %d %.2fs %s" % (
                              d["name"], output, d["which"],
                              shown(percent(s.length - s.dist, s.length)),
                              shown(percent(s.whole, s.words)),
                              shown(percent(s.marked_ok, s.marked)),
                              shown(percent(s.plain_ok, s.plain)),
                              shown(percent(s.pictures_kept, s.pictures)),
                              "%.2f" % render if render is not None else "-", s.bad, seconds,
                              "" if ok else "FAILED " + " ".join(err)))
                    worst = s.worst_over()
                    print("%-28s %-6s   pages %s over %s class %s %s" % (
                        d["name"], output, "=" if s.pages_equal else "!=",
                        "%+.0f%%" % worst if worst is not None else "-",
                        shown(percent(s.class_right, s.class_asked)),
                        " ".join("%s %d/%d" % (CHECK_HEADS[c], s.checks[c][0], s.checks[c][1])
                                 for c in CHECKS if s.checks[c][1])))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    print("%-7s %-7s %-10s %-6s %5s %6s %5s %7s %7s %7s %7s %7s %7s %4s %7s %8s" % (
        "output", "kind", "producer", "set", "docs", "failed", "pages", "order", "whole",
        "marked", "plain", "pics", "render", "bad", "s/page", "x mutool"))
    failed = False
    combined = {}
    producers = sorted({key[2] for key in totals})
    for output in OUTPUTS:
        for kind in KINDS:
            for which in ("tuned", "aside"):
                scores = [(p, totals.get((output, kind, p, which))) for p in producers]
                scores = [(p, s) for p, s in scores if s is not None]
                if len(scores) > 1:
                    everyone = Score()
                    for _, s in scores:
                        everyone.add(s)
                    scores.append(("(all)", everyone))
                for producer, s in scores:
                    if producer != "(all)":
                        combined.setdefault((output, kind), Score()).add(s)
                    ratio = s.seconds / s.peer_seconds if s.peer_seconds else None
                    render = s.render()
                    print("%-7s %-7s %-10s %-6s %5d %6d %5d %s %s %s %s %s %7s %4d %7.3f %8s" % (
                        output, kind, producer, which, s.docs, s.failed, s.pages,
                        shown(percent(s.length - s.dist, s.length)),
                        shown(percent(s.whole, s.words)), shown(percent(s.marked_ok, s.marked)),
                        shown(percent(s.plain_ok, s.plain)),
                        shown(percent(s.pictures_kept, s.pictures)),
                        "%.2f" % render if render is not None else "-", s.bad,
                        s.seconds / s.pages if s.pages else 0,
                        "%.2f" % ratio if ratio is not None and output == "ours" else "-"))
    print()
    print("%-7s %-7s %-10s %-6s %5s %7s %7s %7s %s" % (
        "output", "kind", "producer", "set", "docs", "pages=", "worst+", "class",
        " ".join("%7s" % CHECK_HEADS[c] for c in CHECKS)))
    by_producer = {}
    for output in OUTPUTS:
        for kind in KINDS:
            for which in ("tuned", "aside"):
                scores = [(p, totals.get((output, kind, p, which))) for p in producers]
                scores = [(p, s) for p, s in scores if s is not None]
                if len(scores) > 1:
                    everyone = Score()
                    for _, s in scores:
                        everyone.add(s)
                    scores.append(("(all)", everyone))
                for producer, s in scores:
                    if producer != "(all)":
                        by_producer.setdefault((output, kind, producer), Score()).add(s)
                    worst = s.worst_over()
                    print("%-7s %-7s %-10s %-6s %5d %s %7s %s %s" % (
                        output, kind, producer, which, s.docs,
                        shown(percent(s.pages_equal, s.printed)),
                        "%+.0f%%" % worst if worst is not None else "-",
                        shown(percent(s.class_right, s.class_asked)),
                        " ".join(shown(s.check(c)) for c in CHECKS)))
    for (output, kind, producer), s in sorted(by_producer.items()):
        value = percent(s.length - s.dist, s.length)
        if output == "ours" and value is not None and value < GOALS["order"]:
            failed = True
            print("ours %s %s misses: order %.1f%% < %g%%" % (kind, producer, value,
                                                              GOALS["order"]))
    for (output, kind), s in combined.items():
        if output != "ours":
            continue
        misses = []
        values = {"order": percent(s.length - s.dist, s.length), "whole": percent(s.whole, s.words),
                  "marked": percent(s.marked_ok, s.marked), "plain": percent(s.plain_ok, s.plain),
                  "pictures": percent(s.pictures_kept, s.pictures)}
        for goal, value in values.items():
            if value is not None and value < GOALS[goal]:
                misses.append("%s %.1f%% < %g%%" % (goal, value, GOALS[goal]))
        if s.failed:
            misses.append("%d documents failed" % s.failed)
        if s.bad:
            misses.append("%d bad parts" % s.bad)
        if s.peer_seconds and s.seconds > GOALS["speed"] * s.peer_seconds:
            misses.append("time %.2f x mutool > %g" % (s.seconds / s.peer_seconds,
                                                      GOALS["speed"]))
        peer = combined.get(("mutool", kind))
        ours_render, peer_render = s.render(), peer.render() if peer else None
        if ours_render is not None and peer_render is not None and ours_render > peer_render:
            misses.append("rendered %.2f from the source, mutool's %.2f" % (ours_render,
                                                                            peer_render))
        equal, worst = percent(s.pages_equal, s.printed), s.worst_over()
        if equal is not None and equal < GOALS["pages equal"]:
            misses.append("printed on the source's page count %.1f%% < %g%%" % (
                equal, GOALS["pages equal"]))
        if worst is not None and worst > GOALS["pages over"]:
            misses.append("printed %.0f%% over the source's pages > %g%%" % (
                worst, GOALS["pages over"]))
        kept = percent(s.class_right, s.class_asked)
        if kept is not None and kept < GOALS["class"]:
            misses.append("face class %.1f%% < %g%%" % (kept, GOALS["class"]))
        for c in CHECKS:
            value = s.check(c)
            if value is not None and value < 100.0:
                misses.append("%s %.1f%% < 100%%" % (CHECK_HEADS[c], value))
        if misses:
            failed = True
            print("ours %s misses: %s" % (kind, "; ".join(misses)))
    return 1 if (args.check and failed) else 0


if __name__ == "__main__":
    sys.exit(main())
