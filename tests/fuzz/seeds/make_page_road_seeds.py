#!/usr/bin/python3
"""Writes the seeds of the docxpage, txtpage and pptxpage fuzz targets (run with /usr/bin/python3
from any folder): page 1 of the project's word-processing, presentation and text fixtures, cut
out with qpdf (Debian package qpdf, the same bytes on every run) with their streams
uncompressed, so that mutations reach the content and the fonts. A page that would be larger
than 50 KB so keeps its streams as the fixture had them."""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "fixtures")
MAX_SEED = 50 * 1024

SEEDS = {
    "docxpage": [
        "docx-columns/three-columns.pdf", "docx-columns/two-column.pdf",
        "docx-columns/drop-cap.pdf", "docx-drawings/shapes.pdf", "docx-drawings/shadings.pdf",
        "docx-drawings/raw.pdf", "docx-drawings/writer.pdf", "docx-e2e/rotated.pdf",
        "docx-e2e/sideways.pdf", "docx-e2e/three-pages.pdf",
        "tables/reportlab-groups-ruled.pdf", "tables/reportlab-paragraphs-padded.pdf",
        "docx-small-text/fine-print.pdf",
    ],
    "txtpage": [
        "docx-e2e/three-pages.pdf", "docx-e2e/two-column.pdf", "docx-e2e/rotated.pdf",
        "docx-e2e/sideways.pdf", "docx-e2e/blank-page.pdf", "docx-columns/three-columns.pdf",
        "docx-small-text/wide-page.pdf", "docx-small-text/fine-print.pdf", "text/text.pdf",
        "docx-columns/two-column.pdf", "tables/reportlab-paragraphs-padded.pdf",
    ],
    "pptxpage": [
        "pptx-e2e/rotated.pdf", "pptx-e2e/writer.pdf", "pptx-e2e/damaged.pdf",
        "pptx-graphics/graphics.pdf", "docx-drawings/shapes.pdf", "docx-drawings/shadings.pdf",
        "docx-drawings/photos.pdf", "docx-e2e/sideways.pdf",
    ],
}


def first_page(source, out, uncompress):
    args = ["qpdf", "--empty", "--pages", source, "1", "--", "--object-streams=disable",
            "--deterministic-id"]
    if uncompress:
        args.append("--stream-data=uncompress")
    subprocess.run(args + [out], check=True)
    with open(out, "rb") as f:
        return f.read()


with tempfile.TemporaryDirectory() as tmp:
    for target, paths in SEEDS.items():
        os.makedirs(os.path.join(HERE, target), exist_ok=True)
        for path in paths:
            source = os.path.join(FIXTURES, path)
            data = first_page(source, os.path.join(tmp, "page.pdf"), True)
            if len(data) > MAX_SEED:
                data = first_page(source, os.path.join(tmp, "page.pdf"), False)
            if len(data) > MAX_SEED:
                raise SystemExit("%s: page 1 is %d bytes" % (path, len(data)))
            name = path.replace("/", "-")
            with open(os.path.join(HERE, target, name), "wb") as f:
                f.write(data)
