#!/usr/bin/python3
"""Checks word-processing outputs of vellumcore-cli against the known text of their PDF.

    check_docx.py docx OUT.docx KNOWN.txt [EXPECT.json|-] [LEFT_OUT]
                                                          the package, its reading, its sections
    check_docx.py txt OUT.txt KNOWN.txt [LEFT_OUT]        the plain text
    check_docx.py office OUT.docx PDF TXT PAGES KNOWN.txt [LEFT_OUT]
                                                          what LibreOffice made of OUT.docx
    check_docx.py golden make|check CLI WORK_DIR          word/document.xml of the golden cases

Prints one line per difference and exits 1 when there is any.

docx: `unzip -t` passes; every XML part passes `xmllint --noout`; python-docx reads the body's
paragraphs, whose words are the known words in order; every character of the known text is
written once (the multiset of characters that are not blanks, text boxes included); with
EXPECT.json (written beside the fixture by its generator), every page's text lies in bands of
the listed column counts, top to bottom (sections in a row of one count are one band), each
section of the page's size and orientation, with margins that leave room for text.
txt: its words, text boxes ({...}) left out, are the known words in order, and its characters,
text boxes included, the known characters.
LEFT_OUT: characters set in text boxes (the first of each is taken from the known text): the
readings in order leave them out (python-docx reads no text box; the text writes a box where it
is anchored), the characters are counted with them.
office: LibreOffice writes a PDF of PAGES pages (any number for PAGES 0) and a text holding the
known words in order.
golden: converts the GOLDEN_CASES fixtures of tests/fixtures/docx-e2e with CLI on one worker and
holds word/document.xml byte for byte against NAME.document.xml beside them ("make" writes those,
only when the output is meant to change: review the difference first).
"""
import collections
import json
import os
import re
import subprocess
import sys
import unicodedata
import zipfile

import docx
from docx.oxml.ns import qn

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "fixtures", "docx-e2e")
GOLDEN_CASES = ["two-column", "three-pages"]

problems = []


def problem(text):
    problems.append(text)


def normalised(text):
    return unicodedata.normalize("NFKC", text)


def words_of(text):
    return normalised(text).split()


def characters_of(text):
    return collections.Counter(c for c in normalised(text) if not c.isspace())


left_out = ""


def known_text(path, without_boxes=True):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for c in left_out if without_boxes else "":
        text = text.replace(c, "", 1)
    return text


def compare_words(what, got, want):
    if got == want:
        return
    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            context = " ".join(got[max(0, i - 3):i + 4])
            problem(f"{what}: word {i} is {g!r}, not {w!r} (... {context} ...)")
            return
    problem(f"{what}: {len(got)} words, not {len(want)}")


def compare_characters(what, got, want):
    if got == want:
        return
    missing = want - got
    extra = got - want
    problem(f"{what}: characters missing {dict(missing)}, written more than once or added "
            f"{dict(extra)}")


def check_package(path):
    test = subprocess.run(["unzip", "-tq", path], capture_output=True, text=True)
    if test.returncode != 0:
        problem(f"unzip -t: {test.stdout.strip()} {test.stderr.strip()}")
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if not (name.endswith(".xml") or name.endswith(".rels")):
                continue
            lint = subprocess.run(["xmllint", "--noout", "-"], input=z.read(name),
                                  capture_output=True)
            if lint.returncode != 0:
                problem(f"xmllint {name}: {lint.stderr.decode(errors='replace').strip()}")
        body = z.read("word/document.xml").decode("utf-8")
    if re.search(r"<w:t[ >][^<]*<w:br", body):
        problem("a w:br inside a w:t")
    return body


def text_of_all_runs(document_xml):
    """Every w:t of the document, text boxes included, in document order."""
    return "".join(re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>", document_xml))


def unescape(text):
    return (text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"')
            .replace("&apos;", "'").replace("&amp;", "&"))


def body_sections(document):
    """The body's sections in order: (page ordinals, texts, sectPr) for each."""
    sections = []
    current_pages, current_texts = [], []
    page = 0
    for element in document.element.body.iterchildren():
        for bookmark in element.iter(qn("w:bookmarkStart")):
            name = bookmark.get(qn("w:name"))
            if name is not None and name.isdigit():
                page = int(name)
        if element.tag == qn("w:p"):
            text = "".join(t.text or "" for t in element.iter(qn("w:t"))
                           if not any(a.tag == qn("w:txbxContent") for a in t.iterancestors()))
            if text.strip():
                current_texts.append(text)
                current_pages.append(page)
            sect = element.find(qn("w:pPr") + "/" + qn("w:sectPr"))
            if sect is not None:
                sections.append((current_pages, current_texts, sect))
                current_pages, current_texts = [], []
        elif element.tag == qn("w:sectPr"):
            sections.append((current_pages, current_texts, element))
    return sections


def twips(sect, child, attribute):
    node = sect.find(qn(child))
    if node is None or node.get(qn(attribute)) is None:
        return None
    return float(node.get(qn(attribute))) / 20.0


def check_sections(document, expect):
    by_page = collections.defaultdict(list)
    for pages, texts, sect in body_sections(document):
        if not texts:
            continue
        cols = sect.find(qn("w:cols"))
        count = int(cols.get(qn("w:num"), "1")) if cols is not None else 1
        by_page[pages[0]].append((count, sect))
        if len(set(pages)) != 1:
            problem(f"a section holds text of pages {sorted(set(pages))}")
    for ordinal, page in enumerate(expect["pages"], start=1):
        found = by_page.get(ordinal, [])
        # Sections in a row of one column count are one band to the reader: a continuous break
        # between them changes nothing on the page.
        counts = [count for i, (count, _) in enumerate(found) if i == 0 or found[i - 1][0] != count]
        if counts != page["sections"]:
            problem(f"page {ordinal}: sections of {counts} columns, not {page['sections']}")
        width, height = page["size"]
        for count, sect in found:
            got = (twips(sect, "w:pgSz", "w:w"), twips(sect, "w:pgSz", "w:h"))
            if got != (width, height):
                problem(f"page {ordinal}: a section of size {got}, not {(width, height)}")
            orient = sect.find(qn("w:pgSz")).get(qn("w:orient"))
            if (orient == "landscape") != (width > height):
                problem(f"page {ordinal}: orientation {orient} for {width} x {height}")
            margins = [twips(sect, "w:pgMar", side) for side in
                       ("w:top", "w:right", "w:bottom", "w:left")]
            if any(m is None or m < 0 or m > 144 for m in margins) or \
                    margins[1] + margins[3] >= width or margins[0] + margins[2] >= height:
                problem(f"page {ordinal}: margins {margins} leave no room for text")


def check_docx(path, known_path, expect_path=None):
    known = known_text(known_path)
    body = check_package(path)
    document = docx.Document(path)
    read = "\n".join(p.text for p in document.paragraphs)
    compare_words("python-docx paragraphs", words_of(read), words_of(known))
    compare_characters("document.xml", characters_of(unescape(text_of_all_runs(body))),
                       characters_of(known_text(known_path, without_boxes=False)))
    if expect_path:
        with open(expect_path) as f:
            check_sections(document, json.load(f))


def check_txt(path, known_path):
    known = known_text(known_path)
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8-sig")
    compare_words("text", words_of(re.sub(r"\{[^{}]*\}", "", text)), words_of(known))
    compare_characters("text", characters_of(re.sub(r"[{}]", "", text)),
                       characters_of(known_text(known_path, without_boxes=False)))


def check_office(path, pdf, txt, pages, known_path):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    match = re.search(r"^Pages:\s+(\d+)", info.stdout, re.M)
    if info.returncode != 0 or match is None:
        problem(f"LibreOffice wrote no readable PDF from {path}")
    elif int(pages) > 0 and int(match.group(1)) != int(pages):
        problem(f"LibreOffice laid {path} out on {match.group(1)} pages, not {pages}")
    try:
        with open(txt, encoding="utf-8-sig") as f:
            text = f.read()
    except OSError:
        problem(f"LibreOffice wrote no text from {path}")
        return
    compare_words("LibreOffice text", words_of(text), words_of(known_text(known_path)))


def golden(mode, cli, work):
    os.makedirs(work, exist_ok=True)
    for name in GOLDEN_CASES:
        out = os.path.join(work, f"golden-{name}.docx")
        run = subprocess.run([cli, "convert", os.path.join(FIXTURES, name + ".pdf"), "--format",
                              "docx", "--workers", "1", "--out", out],
                             capture_output=True, text=True)
        if run.returncode != 0:
            problem(f"{name}: vellumcore-cli failed: {run.stderr.strip()}")
            continue
        with zipfile.ZipFile(out) as z:
            got = z.read("word/document.xml")
        path = os.path.join(FIXTURES, name + ".document.xml")
        if mode == "make":
            with open(path, "wb") as f:
                f.write(got)
            continue
        with open(path, "rb") as f:
            want = f.read()
        if got != want:
            at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                      min(len(got), len(want)))
            problem(f"{name}: document.xml differs from byte {at}: "
                    f"{got[max(0, at - 60):at + 60]!r} is not {want[max(0, at - 60):at + 60]!r}")


def main(argv):
    global left_out
    if len(argv) in (4, 5, 6) and argv[1] == "docx":
        left_out = argv[5] if len(argv) > 5 else ""
        expect = argv[4] if len(argv) > 4 and argv[4] != "-" else None
        check_docx(argv[2], argv[3], expect)
    elif len(argv) in (4, 5) and argv[1] == "txt":
        left_out = argv[4] if len(argv) > 4 else ""
        check_txt(argv[2], argv[3])
    elif len(argv) in (7, 8) and argv[1] == "office":
        left_out = argv[7] if len(argv) > 7 else ""
        check_office(*argv[2:7])
    elif len(argv) == 5 and argv[1] == "golden" and argv[2] in ("make", "check"):
        golden(argv[2], argv[3], argv[4])
    else:
        print(__doc__)
        return 2
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
