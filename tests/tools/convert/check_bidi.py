#!/usr/bin/python3
"""Reads a conversion of a page of right-to-left lines back as a reader would.

    check_bidi.py FORMAT OUTPUT EXPECTED.txt

FORMAT is docx, txt, pptx, xlsx or csv. Every line of EXPECTED.txt (logical order) must come
back as one unit of the output: a paragraph of the DOCX (through python-docx), a line of the
text, a paragraph of the first slide, or a row of the first sheet (its cells joined by blanks,
through openpyxl; for csv, of the UTF-16 tab-separated files of the output folder). The DOCX must mark its right-to-left paragraphs (w:bidi) and runs (w:rtl), the slide
its right-to-left paragraphs (rtl="1"). Differences are printed; the exit status is 1 when
there is any.
"""
import re
import sys
import unicodedata
import zipfile

A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"


def right_to_left(text):
    return any(unicodedata.bidirectional(c) in ("R", "AL") for c in text)


def normal(text):
    return " ".join(text.split())


def docx_units(path, problems):
    import docx

    units = [normal(p.text) for p in docx.Document(path).paragraphs]
    xml = zipfile.ZipFile(path).read("word/document.xml").decode("utf-8")
    for paragraph in re.findall(r"<w:p>.*?</w:p>|<w:p .*?</w:p>", xml):
        texts = "".join(re.findall(r"<w:t[^>]*>([^<]*)</w:t>", paragraph))
        if right_to_left(texts) and "<w:bidi/>" not in paragraph:
            problems.append("no w:bidi on the right-to-left paragraph %r" % texts)
        for run in re.findall(r"<w:r>.*?</w:r>", paragraph):
            text = "".join(re.findall(r"<w:t[^>]*>([^<]*)</w:t>", run))
            if right_to_left(text) and "<w:rtl/>" not in run:
                problems.append("no w:rtl on the right-to-left run %r" % text)
            if not right_to_left(text) and "<w:rtl/>" in run and text.strip():
                problems.append("w:rtl on the left-to-right run %r" % text)
    return units


def pptx_units(path, problems):
    from xml.etree import ElementTree

    root = ElementTree.fromstring(zipfile.ZipFile(path).read("ppt/slides/slide1.xml"))
    units = []
    for paragraph in root.iter(A + "p"):
        text = "".join(t.text or "" for t in paragraph.iter(A + "t"))
        properties = paragraph.find(A + "pPr")
        rtl = properties is not None and properties.get("rtl") == "1"
        if right_to_left(text) and not rtl:
            problems.append('no rtl="1" on the right-to-left paragraph %r' % text)
        units.append(normal(text))
    return units


def xlsx_units(path, problems):
    import openpyxl

    sheet = openpyxl.load_workbook(path).worksheets[0]
    units = []
    for row in sheet.iter_rows(values_only=True):
        units.append(normal(" ".join(str(v) for v in row if v is not None)))
    return units


def csv_units(folder):
    import glob
    import os

    units = []
    for path in sorted(glob.glob(os.path.join(folder, "*.csv"))):
        with open(path, encoding="utf-16") as f:
            units += [normal(" ".join(line.split("\t"))) for line in f]
    return units


def main():
    kind, output, expected = sys.argv[1:4]
    problems = []
    if kind == "docx":
        units = docx_units(output, problems)
    elif kind == "pptx":
        units = pptx_units(output, problems)
    elif kind == "xlsx":
        units = xlsx_units(output, problems)
    elif kind == "csv":
        units = csv_units(output)
    else:
        with open(output, encoding="utf-8") as f:
            units = [normal(line) for line in f]
    with open(expected, encoding="utf-8") as f:
        for line in f:
            want = normal(line)
            if want and want not in units:
                problems.append("%s: %r is not read; read: %r" % (kind, want, units))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
