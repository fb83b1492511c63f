#!/usr/bin/python3
"""Reads presentations back for the end-to-end test, with the standard library and python3-odf:

    pptx_text.py match PDF PPTX   each slide's text against its page's (pdftotext), in slide
                                  order: "slide K: SIMILARITY" lines, then "min: SIMILARITY";
                                  similarity is 1 - edit distance / longer length, white space
                                  left out (a slide's text boxes have no line breaks to match)
    pptx_text.py odp ODP          what python3-odf finds: "slides N frames M chars C"
"""
import posixpath
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

P = "{http://schemas.openxmlformats.org/presentationml/2006/main}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
RELS = "{http://schemas.openxmlformats.org/package/2006/relationships}"


def slide_texts(path):
    archive = zipfile.ZipFile(path)
    presentation = ET.fromstring(archive.read("ppt/presentation.xml"))
    rels = ET.fromstring(archive.read("ppt/_rels/presentation.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels.iter(RELS + "Relationship")}
    texts = []
    for slide in presentation.iter(P + "sldId"):
        part = posixpath.normpath(posixpath.join("ppt", targets[slide.get(R + "id")]))
        root = ET.fromstring(archive.read(part))
        texts.append("".join(t.text or "" for t in root.iter(A + "t")))
    return texts


def page_text(pdf, page):
    out = subprocess.run(["pdftotext", "-q", "-raw", "-f", str(page), "-l", str(page), pdf, "-"],
                         capture_output=True, text=True).stdout
    # The page's reader leaves a symbol font's bullet as its private-use code; the slides write
    # the bullet it draws.
    return out.replace("\uf0b7", "\u2022")


def squeeze(text):
    return re.sub(r"\s+", "", text)


def similarity(a, b):
    a, b = squeeze(a), squeeze(b)
    if not a and not b:
        return 1.0
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, start=1):
        current = [i]
        for j, cb in enumerate(b, start=1):
            current.append(min(previous[j] + 1, current[j - 1] + 1,
                               previous[j - 1] + (ca != cb)))
        previous = current
    return 1.0 - previous[-1] / max(len(a), len(b))


def match(pdf, pptx):
    scores = []
    for k, text in enumerate(slide_texts(pptx), start=1):
        score = similarity(text, page_text(pdf, k))
        scores.append(score)
        print(f"slide {k}: {score:.4f}")
    print(f"min: {min(scores) if scores else 0:.4f}")


def odp(path):
    """The slides of the presentation body (not the master pages), the frames and shapes on
    them (not in their notes) and the text they hold."""
    from odf import draw, opendocument, teletype, text
    document = opendocument.load(path)
    pages = document.presentation.getElementsByType(draw.Page)
    kinds = ("frame", "custom-shape")
    shapes = [child for page in pages for child in page.childNodes
              if getattr(child, "tagName", "").split(":")[-1] in kinds]
    frames = len(shapes)
    chars = sum(len(squeeze(teletype.extractText(p)))
                for shape in shapes for p in shape.getElementsByType(text.P))
    print(f"slides {len(pages)} frames {frames} chars {chars}")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "match":
        match(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "odp":
        odp(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
