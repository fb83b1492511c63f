#!/usr/bin/python3
"""Checks the DOCX and PPTX that vellumcore-cli makes of the drawing fixtures
(tests/fixtures/docx-drawings) against the NAME.json its generator wrote beside each PDF.

    check_drawings.py package OUT.docx|OUT.pptx
    check_drawings.py docx OUT.docx EXPECT.json WORK_DIR
    check_drawings.py office-docx OUT.pdf EXPECT.json
    check_drawings.py office-pptx OUT.pdf OUT.odp EXPECT.json

Prints one line per difference and exits 1 when there is any.

package: `unzip -t` passes, every XML part passes `xmllint --noout`, and
tests/support/check_package.py passes.
docx: python3-docx resolves every v:imagedata r:id (and a:blip r:embed) of document.xml to an
image part; per page (the body's page bookmarks) the pictures number the page's "media" (a
merged group once) and the shapes at least its "shapes"; the "kept" words are in the text and
the "hidden" ones are not; a shading or pattern page's one picture, laid on white, is within a
mean difference of 3 (0-255, RGB) of `mutool draw -r 300` of the source page over its "clean"
box.
office-docx: LibreOffice's PDF of the DOCX exists and `pdfimages -list` finds in it as many
pictures as the pages' "media" together.
office-pptx: LibreOffice's PDF of the PPTX has one page per slide and as many pictures as the
pages' "slide_pictures" together; python3-odf lists in its ODP of the PPTX, slide by slide,
"slide_pictures" pictures and at least "shapes" shapes.
"""
import io
import json
import os
import re
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK_PACKAGE = os.path.join(HERE, "..", "..", "support", "check_package.py")
DPI = 300
# Mean absolute difference (0-255 per channel) a rendered fill may keep from the peer's render
# of the same page: anti-aliasing and shading steps, not a wrong colour or a shifted picture.
SHADING_TOLERANCE = 3.0

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
V = "{urn:schemas-microsoft-com:vml}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
WPS = "{http://schemas.microsoft.com/office/word/2010/wordprocessingShape}"
VML_SHAPES = {V + n for n in ("shape", "rect", "roundrect", "line", "polyline", "oval", "curve",
                              "arc")}

problems = []


def problem(text):
    problems.append(text)


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


# ---------------------------------------------------------------- the package

def check_package(path):
    test = subprocess.run(["unzip", "-tq", path], capture_output=True, text=True)
    if test.returncode != 0:
        problem(f"unzip -t: {test.stdout.strip()} {test.stderr.strip()}")
        return
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if name.endswith(".xml") or name.endswith(".rels"):
                lint = subprocess.run(["xmllint", "--noout", "-"], input=z.read(name),
                                      capture_output=True)
                if lint.returncode != 0:
                    problem(f"xmllint {name}: {lint.stderr.decode(errors='replace').strip()}")
    opc = subprocess.run([sys.executable, CHECK_PACKAGE, path], capture_output=True, text=True)
    if opc.returncode != 0:
        problem(f"check_package.py: {opc.stdout.strip()} {opc.stderr.strip()}")


# ---------------------------------------------------------------- the DOCX

def is_text_box(element):
    return any(child.tag in (V + "textbox", W + "txbxContent") for child in element.iter())


def page_drawings(body):
    """Per page ordinal (from the body's page bookmarks): [picture ids], shape count, text."""
    pages = {}
    page = 0

    def at(ordinal):
        return pages.setdefault(ordinal, {"pictures": [], "shapes": 0, "text": []})

    for element in body.iterchildren():
        for bookmark in element.iter(W + "bookmarkStart"):
            name = bookmark.get(W + "name")
            if name is not None and name.isdigit():
                page = int(name)
        here = at(page)
        for node in element.iter():
            if node.tag == V + "imagedata":
                here["pictures"].append(node.get(R + "id"))
            elif node.tag == A + "blip":
                here["pictures"].append(node.get(R + "embed"))
            elif node.tag in VML_SHAPES or node.tag == WPS + "wsp":
                if node.find(V + "imagedata") is None and not is_text_box(node) and \
                        not any(a.tag in VML_SHAPES for a in node.iterancestors()):
                    here["shapes"] += 1
            elif node.tag == W + "t" and node.text:
                here["text"].append(node.text)
    return pages


def render_page(pdf, ordinal, work):
    from PIL import Image
    out = os.path.join(work, f"page-{ordinal}.png")
    subprocess.run(["mutool", "draw", "-q", "-r", str(DPI), "-o", out, pdf, str(ordinal)],
                   capture_output=True)
    if not os.path.exists(out):
        return None
    return Image.open(out).convert("RGB")


def mean_difference(a, b):
    from PIL import ImageChops, ImageStat
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3.0


def check_shading(ordinal, blob, shading, pdf, work):
    """The page's one rendered fill against the peer's render of the source page."""
    from PIL import Image
    picture = Image.open(io.BytesIO(blob)).convert("RGBA")
    white = Image.new("RGBA", picture.size, (255, 255, 255, 255))
    picture = Image.alpha_composite(white, picture).convert("RGB")
    x0, y0, x1, y1 = shading["box"]
    want = (round((x1 - x0) * DPI / 72), round((y1 - y0) * DPI / 72))
    if abs(picture.width - want[0]) > want[0] * 0.03 or \
            abs(picture.height - want[1]) > want[1] * 0.03:
        problem(f"page {ordinal}: the rendered fill is {picture.width} x {picture.height} "
                f"pixels, not about {want[0]} x {want[1]} (300 dpi)")
        return
    picture = picture.resize(want)
    source = render_page(pdf, ordinal, work)
    if source is None:
        problem(f"page {ordinal}: mutool rendered nothing")
        return
    scale = DPI / 72
    c0, c1, c2, c3 = shading["clean"]
    inside = (round((c0 - x0) * scale), round((c1 - y0) * scale), round((c2 - x0) * scale),
              round((c3 - y0) * scale))
    onpage = (round(c0 * scale), round(c1 * scale), round(c2 * scale), round(c3 * scale))
    difference = mean_difference(picture.crop(inside), source.crop(onpage))
    if difference > SHADING_TOLERANCE:
        problem(f"page {ordinal}: the rendered fill differs from mutool draw -r {DPI} by "
                f"{difference:.2f} on average (at most {SHADING_TOLERANCE})")


def check_docx(path, expect_path, work):
    import docx
    expect = load(expect_path)
    pdf = os.path.join(os.path.dirname(expect_path), expect["pdf"])
    document = docx.Document(path)
    related = document.part.related_parts
    pages = page_drawings(document.element.body)
    blobs = {}
    for ordinal in sorted(pages):
        for rid in pages[ordinal]["pictures"]:
            part = related.get(rid) if rid else None
            if part is None:
                problem(f"page {ordinal}: the picture id {rid!r} names no part")
            elif not part.content_type.startswith("image/") or not part.blob:
                problem(f"page {ordinal}: {rid} names {part.partname} ({part.content_type}), "
                        f"not an image")
            else:
                blobs[rid] = part.blob
    for ordinal, want in enumerate(expect["pages"], start=1):
        got = pages.get(ordinal, {"pictures": [], "shapes": 0, "text": []})
        if len(got["pictures"]) != want["media"]:
            problem(f"page {ordinal} ({want['what']}): {len(got['pictures'])} pictures, not "
                    f"{want['media']}")
        if got["shapes"] < want["shapes"]:
            problem(f"page {ordinal} ({want['what']}): {got['shapes']} shapes, not at least "
                    f"{want['shapes']}")
        words = " ".join(got["text"]).split()
        for word in want["kept"]:
            if word not in words:
                problem(f"page {ordinal} ({want['what']}): the word {word!r} is missing")
        for word in want["hidden"]:
            if word in words:
                problem(f"page {ordinal} ({want['what']}): the word {word!r}, under an opaque "
                        f"photo, is written")
        if want["shading"] and len(got["pictures"]) == 1 and got["pictures"][0] in blobs:
            check_shading(ordinal, blobs[got["pictures"][0]], want["shading"], pdf, work)
    extra = sorted(o for o in pages if o > len(expect["pages"]) and pages[o]["pictures"])
    if extra:
        problem(f"pictures on pages {extra}, which the PDF does not have")


# ---------------------------------------------------------------- LibreOffice's outputs

def pdf_pictures(pdf):
    """Pictures and pages of a PDF: image rows of pdfimages -list (soft masks apart)."""
    if not os.path.exists(pdf):
        return None, 0
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    match = re.search(r"^Pages:\s+(\d+)", info.stdout, re.M)
    if info.returncode != 0 or match is None:
        return None, 0
    listed = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True)
    rows = [line.split() for line in listed.stdout.splitlines()[2:]]
    return sum(1 for r in rows if len(r) > 2 and r[2] == "image"), int(match.group(1))


def check_office_docx(pdf, expect_path):
    expect = load(expect_path)
    pictures, pages = pdf_pictures(pdf)
    if pictures is None:
        problem(f"LibreOffice wrote no readable PDF {pdf}")
        return
    want = sum(p["media"] for p in expect["pages"])
    if pictures != want:
        problem(f"LibreOffice's PDF of the DOCX holds {pictures} pictures, not {want}")


ODP_SHAPES = ("custom-shape", "path", "polygon", "polyline", "line", "rect", "ellipse",
              "circle", "connector", "measure")


def text_of(element):
    from odf import teletype
    return teletype.extractText(element).strip()


def check_office_pptx(pdf, odp, expect_path):
    from odf.namespaces import DRAWNS
    from odf.opendocument import load as load_odf
    expect = load(expect_path)
    pictures, pages = pdf_pictures(pdf)
    if pictures is None:
        problem(f"LibreOffice wrote no readable PDF {pdf}")
    else:
        if pages != len(expect["pages"]):
            problem(f"LibreOffice's PDF of the PPTX has {pages} pages, not "
                    f"{len(expect['pages'])}")
        want = sum(p["slide_pictures"] for p in expect["pages"])
        if pictures != want:
            problem(f"LibreOffice's PDF of the PPTX holds {pictures} pictures, not {want}")
    if not os.path.exists(odp):
        problem(f"LibreOffice wrote no {odp}")
        return
    document = load_odf(odp)
    slides = [e for e in document.presentation.childNodes if e.qname == (DRAWNS, "page")]
    if len(slides) != len(expect["pages"]):
        problem(f"the ODP has {len(slides)} slides, not {len(expect['pages'])}")
    for ordinal, (slide, want) in enumerate(zip(slides, expect["pages"]), start=1):
        images, shapes = 0, 0

        def walk(node):
            nonlocal images, shapes
            for child in node.childNodes:
                if child.nodeType != child.ELEMENT_NODE or child.qname[0] != DRAWNS:
                    continue
                name = child.qname[1]
                if name == "frame":
                    images += sum(1 for c in child.childNodes
                                  if c.nodeType == c.ELEMENT_NODE and c.qname == (DRAWNS, "image"))
                elif name == "g":
                    walk(child)
                elif name in ODP_SHAPES and not text_of(child):
                    shapes += 1

        walk(slide)
        if images != want["slide_pictures"]:
            problem(f"slide {ordinal} ({want['what']}): {images} pictures, not "
                    f"{want['slide_pictures']}")
        if shapes < want["shapes"]:
            problem(f"slide {ordinal} ({want['what']}): {shapes} shapes, not at least "
                    f"{want['shapes']}")


def main(argv):
    if len(argv) == 3 and argv[1] == "package":
        check_package(argv[2])
    elif len(argv) == 5 and argv[1] == "docx":
        os.makedirs(argv[4], exist_ok=True)
        check_docx(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == "office-docx":
        check_office_docx(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "office-pptx":
        check_office_pptx(argv[2], argv[3], argv[4])
    else:
        print(__doc__)
        return 2
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
