#!/usr/bin/python3
"""Conversion fidelity of vellumcore-cli on tables nobody here laid out by hand (run on demand,
not part of the test suite).

  /usr/bin/python3 tests/fidelity/xlsx_fidelity.py [--cli PATH] [--tables N] [--keep DIR]

Makes two families of tables, each ruled and unruled:
  - spreadsheets written with openpyxl (text, integers, decimals, percentages, currency, negative
    amounts, dates, a header merged over two columns) and printed to PDF by LibreOffice headless;
  - tables drawn with reportlab's platypus Table (the same kinds of cells, a spanned header);
    as a variant that explains the figures, the same tables with the headers of the numeric
    columns aligned right like their numbers (not counted in the totals).
Each PDF is converted with our CLI to XLSX; every non-empty cell of the truth is compared with the
cell at the same place of our sheet (after the best small shift of the whole table, since a
sheet starts at its first text). Reported per family and ruling:
  - cell accuracy: truth cells whose converted cell equals them (numbers by value, texts by text);
  - numbers typed: numeric truth cells (dates excluded) that came out as number cells;
  - merged ranges found.
Peer: the tables-to-CSV option of `mutool convert -F docx` does not exist in Debian 12's mutool
1.21 (its convert command writes raster, PDF, SVG and text formats only); the script checks and
says so. As a stand-in baseline it scores `pdftotext -layout`, each line split into cells on runs
of two or more blanks (texts only, so it types no number).
"""
import argparse
import datetime
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import warnings

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

WORDS = ["alpha", "bravo", "cedar", "delta", "ember", "fjord", "garnet", "harbor", "iris",
         "juniper", "kestrel", "lumen", "maple", "nickel", "onyx", "pepper", "quartz", "raven",
         "sierra", "tundra", "umber", "violet", "willow", "yarrow", "zephyr"]


class Cell:
    """A truth cell: what the page shows and, for numbers, the value."""

    def __init__(self, text, value=None, kind="text"):
        self.text = text
        self.value = value  # float for numbers
        self.kind = kind  # text, number, date


def make_table(rng):
    """A header (with a group header merged over two columns) and 8 to 12 data rows."""
    columns = [("Name", "text"), ("Code", "code"), ("Qty", "int"), ("Price", "money"),
               ("Share", "percent"), ("Due", "date"), ("Balance", "signed")]
    rows = rng.randint(8, 12)
    grid = [[Cell("Stock"), None, Cell("Pricing in USD"), None, None, None, None]]
    grid.append([Cell(name) for name, _ in columns])
    for _ in range(rows):
        row = []
        for _, kind in columns:
            if kind == "text":
                row.append(Cell(rng.choice(WORDS).capitalize() + " " + rng.choice(WORDS)))
            elif kind == "code":
                row.append(Cell("%s-%d" % (rng.choice("ABCDEFGH"), rng.randint(1, 99))))
            elif kind == "int":
                v = rng.randint(1, 9999)
                row.append(Cell(str(v), float(v), "number"))
            elif kind == "money":
                v = round(rng.uniform(0.5, 25000), 2)
                row.append(Cell("{:,.2f}".format(v), v, "number"))
            elif kind == "percent":
                v = rng.randint(1, 999) / 1000.0
                row.append(Cell("{:.1f}%".format(v * 100), v, "number"))
            elif kind == "date":
                d = datetime.date(2024, 1, 1) + datetime.timedelta(days=rng.randint(0, 700))
                row.append(Cell(d.isoformat(), None, "date"))
            elif kind == "signed":
                v = rng.randint(-50000, 50000)
                row.append(Cell("{:,}".format(v) if v >= 0 else "-{:,}".format(-v), float(v),
                                "number"))
        grid.append(row)
    # The group headers span two columns each: "Stock" over Name and Code, "Pricing in USD"
    # over Qty and Price.
    merged = [(1, 1, 1, 2), (1, 3, 1, 4)]
    return grid, merged, columns


# ---------------------------------------------------------------- openpyxl + LibreOffice

def write_workbook(path, grid, merged, columns, ruled):
    import openpyxl
    from openpyxl.styles import Border, Font, Side

    wb = openpyxl.Workbook()
    ws = wb.active
    thin = Side(style="thin")
    border = Border(left=thin, right=thin, top=thin, bottom=thin)
    formats = {"int": "0", "money": "#,##0.00", "percent": "0.0%", "date": "yyyy-mm-dd",
               "signed": "#,##0"}
    for r, row in enumerate(grid, start=1):
        for c, cell in enumerate(row, start=1):
            target = ws.cell(row=r, column=c)
            if cell is not None:
                kind = columns[c - 1][1] if r > 2 else "text"
                if kind == "date":
                    target.value = datetime.date.fromisoformat(cell.text)
                elif cell.kind == "number":
                    target.value = int(cell.value) if kind in ("int", "signed") else cell.value
                else:
                    target.value = cell.text
                if kind in formats:
                    target.number_format = formats[kind]
                if r <= 2:
                    target.font = Font(bold=True)
            if ruled:
                target.border = border
    for r1, c1, r2, c2 in merged:
        ws.merge_cells(start_row=r1, start_column=c1, end_row=r2, end_column=c2)
    for c in range(1, len(columns) + 1):
        ws.column_dimensions[openpyxl.utils.get_column_letter(c)].width = 14
    # One landscape page, so that the table is not cut into pages.
    ws.page_setup.orientation = "landscape"
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 1
    wb.save(path)


def print_with_libreoffice(workbooks, outdir):
    profile = os.path.join(outdir, "lo-profile")
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless",
                    "--norestore", "--convert-to", "pdf", "--outdir", outdir] + workbooks,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# ---------------------------------------------------------------- reportlab

def draw_table(path, grid, merged, columns, ruled, aligned_headers=False):
    from reportlab.lib import colors
    from reportlab.lib.pagesizes import landscape, letter
    from reportlab.platypus import SimpleDocTemplate, Table, TableStyle

    data = [[cell.text if cell is not None else "" for cell in row] for row in grid]
    style = [("FONT", (0, 0), (-1, 1), "Helvetica-Bold"), ("FONTSIZE", (0, 0), (-1, -1), 9),
             ("VALIGN", (0, 0), (-1, -1), "MIDDLE")]
    for c, (_, kind) in enumerate(columns):
        if kind in ("int", "money", "percent", "signed"):
            style.append(("ALIGN", (c, 1 if aligned_headers else 2), (c, -1), "RIGHT"))
    for r1, c1, r2, c2 in merged:
        style.append(("SPAN", (c1 - 1, r1 - 1), (c2 - 1, r2 - 1)))
        style.append(("ALIGN", (c1 - 1, r1 - 1), (c2 - 1, r2 - 1), "CENTER"))
    if ruled:
        style.append(("GRID", (0, 0), (-1, -1), 0.5, colors.black))
    doc = SimpleDocTemplate(path, pagesize=landscape(letter))
    table = Table(data, colWidths=[100] * len(columns))
    table.setStyle(TableStyle(style))
    doc.build([table])


# ---------------------------------------------------------------- scoring

def numeric_value(text):
    t = text.strip().replace(",", "")
    pct = t.endswith("%")
    if pct:
        t = t[:-1]
    try:
        v = float(t)
    except ValueError:
        return None
    return v / 100.0 if pct else v


def read_ours(path):
    import openpyxl

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None and str(c.value).strip() != "":
                cells[(c.row, c.column)] = c.value
    merged = {(m.min_row, m.min_col, m.max_row, m.max_col) for m in ws.merged_cells.ranges}
    return cells, merged


def read_baseline(pdf):
    text = subprocess.run(["pdftotext", "-layout", "-f", "1", "-l", "1", pdf, "-"],
                          capture_output=True, text=True).stdout
    cells = {}
    r = 0
    for line in text.splitlines():
        if not line.strip():
            continue
        r += 1
        for c, field in enumerate(re.split(r"\s{2,}", line.strip()), start=1):
            cells[(r, c)] = field
    return cells, set()


def matches(truth, got):
    if got is None:
        return False
    if truth.kind == "number":
        if isinstance(got, (int, float)) and not isinstance(got, bool):
            return abs(got - truth.value) <= 1e-9 * max(1.0, abs(truth.value))
        return str(got).strip() == truth.text
    if isinstance(got, datetime.datetime):
        return got.date().isoformat() == truth.text
    return " ".join(str(got).split()) == truth.text


def mismatches(grid, cells, dr, dc):
    out = []
    for r, row in enumerate(grid, start=1):
        for c, truth in enumerate(row, start=1):
            if truth is not None:
                got = cells.get((r + dr, c + dc))
                if not matches(truth, got):
                    out.append("(%d,%d) %r -> %r" % (r, c, truth.text, got))
    return out


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


# Figures of one table: equal cells, truth cells, numbers typed, numeric cells, merged ranges
# found, merged ranges, cells found in their row but in another column.
FIGURES = 7


def score(grid, merged, cells, found_merged):
    """Best match over small shifts of the whole table; the figures above, then the shift."""
    best = None
    for dr in range(-2, 3):
        for dc in range(-2, 3):
            equal = typed = numeric = total = elsewhere = 0
            for r, row in enumerate(grid, start=1):
                in_row = [v for (rr, _), v in cells.items() if rr == r + dr]
                for c, truth in enumerate(row, start=1):
                    if truth is None:
                        continue
                    total += 1
                    got = cells.get((r + dr, c + dc))
                    if matches(truth, got):
                        equal += 1
                    elif any(matches(truth, v) for v in in_row):
                        elsewhere += 1
                    if truth.kind == "number":
                        # Typing is judged apart from placement: a number cell of this value in
                        # the same row.
                        numeric += 1
                        if any(is_number(v) and matches(truth, v) for v in in_row):
                            typed += 1
            shifted = {(a + dr, b + dc, x + dr, y + dc) for a, b, x, y in merged}
            found = len(shifted & found_merged)
            result = (equal, total, typed, numeric, found, len(merged), elsewhere, dr, dc)
            if best is None or result[0] > best[0]:
                best = result
    return best


def percent(part, whole):
    return 100.0 * part / whole if whole else 0.0


def convert(cli, pdf, out):
    r = subprocess.run([cli, "convert", pdf, "--format", "xlsx", "--out", out],
                       capture_output=True, text=True)
    return r.returncode == 0 and os.path.exists(out)


def mutool_has_tables_csv():
    r = subprocess.run(["mutool", "convert"], capture_output=True, text=True)
    usage = r.stdout + r.stderr
    return "docx" in usage and "tables-csv-format" in usage, usage.splitlines()[0] if usage else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "bin", "vellumcore-cli"))
    parser.add_argument("--tables", type=int, default=4, help="tables per family and ruling")
    parser.add_argument("--keep", help="keep the PDFs and workbooks in this folder")
    parser.add_argument("--seed", type=int, default=27)
    parser.add_argument("--show", type=int, default=0, help="print up to N wrong cells a table")
    args = parser.parse_args()
    if not os.path.exists(args.cli):
        print("no CLI at %s (give --cli)" % args.cli)
        return 2
    work = args.keep or tempfile.mkdtemp(prefix="vc-fidelity-")
    os.makedirs(work, exist_ok=True)
    rng = random.Random(args.seed)

    cases = []  # (family, ruled, name, grid, merged)
    workbooks = []
    for family in ("openpyxl+LibreOffice", "reportlab", "reportlab, headers aligned"):
        for ruled in (True, False):
            for i in range(args.tables):
                grid, merged, columns = make_table(rng)
                prefix = {"openpyxl+LibreOffice": "lo", "reportlab": "rl"}.get(family, "rla")
                name = "%s-%s-%d" % (prefix, "ruled" if ruled else "unruled", i)
                if family.startswith("openpyxl"):
                    xlsx = os.path.join(work, name + "-source.xlsx")
                    write_workbook(xlsx, grid, merged, columns, ruled)
                    workbooks.append(xlsx)
                else:
                    draw_table(os.path.join(work, name + ".pdf"), grid, merged, columns, ruled,
                               aligned_headers=family.endswith("aligned"))
                cases.append((family, ruled, name, grid, merged))
    print_with_libreoffice(workbooks, work)
    for xlsx in workbooks:
        src = xlsx[:-len(".xlsx")] + ".pdf"
        if os.path.exists(src):
            os.replace(src, src.replace("-source.pdf", ".pdf"))

    totals = {}
    for family, ruled, name, grid, merged in cases:
        pdf = os.path.join(work, name + ".pdf")
        key = (family, "ruled" if ruled else "unruled")
        t = totals.setdefault(key, {"ours": [0] * FIGURES, "base": [0] * FIGURES, "failed": 0,
                                    "tables": 0})
        t["tables"] += 1
        if not os.path.exists(pdf):
            t["failed"] += 1
            continue
        out = os.path.join(work, name + ".xlsx")
        if convert(args.cli, pdf, out):
            cells, found = read_ours(out)
        else:
            t["failed"] += 1
            cells, found = {}, set()
        for which, (c, f) in (("ours", (cells, found)), ("base", read_baseline(pdf))):
            s = score(grid, merged, c, f)
            t[which] = [a + b for a, b in zip(t[which], s[:FIGURES])]
            if args.show and which == "ours" and s[0] < s[1]:
                print("%s: %s" % (name, "; ".join(mismatches(grid, c, s[7], s[8])[:args.show])))

    has_peer, usage = mutool_has_tables_csv()
    print("Peer: %s" % ("mutool convert -F docx -O tables-csv-format is available"
                        if has_peer else
                        "`%s` has no docx output and no tables-csv-format option; "
                        "baseline: pdftotext -layout split on 2+ blanks" % usage.strip()))
    print()
    print("%-28s %-8s %6s %6s | %9s %9s %9s %8s | %9s" %
          ("family", "ruling", "tables", "cells", "accuracy", "other col", "numbers", "merged",
           "baseline"))
    summary = {}
    for (family, ruling), t in sorted(totals.items()):
        o, b = t["ours"], t["base"]
        print("%-28s %-8s %6d %6d | %8.1f%% %8.1f%% %8.1f%% %4d/%-3d | %8.1f%%%s" %
              (family, ruling, t["tables"], o[1], percent(o[0], o[1]), percent(o[6], o[1]),
               percent(o[2], o[3]), o[4], o[5], percent(b[0], b[1]),
               "  (%d failed)" % t["failed"] if t["failed"] else ""))
        if family.endswith("aligned"):
            continue  # a variant that explains the figures, not part of them
        for which in ("ours", "base"):
            agg = summary.setdefault((ruling, which), [0] * FIGURES)
            summary[(ruling, which)] = [x + y for x, y in zip(agg, t[which])]
    print()
    print("accuracy: truth cells equal at their place; other col: equal text found in the same row")
    print("but another column; numbers: numeric cells (dates excluded) written as number cells;")
    print("merged: merged ranges found; baseline: pdftotext -layout cells equal at their place.")
    print()
    for ruling in ("ruled", "unruled"):
        o = summary.get((ruling, "ours"), [0] * FIGURES)
        b = summary.get((ruling, "base"), [0] * FIGURES)
        goal = 99.0 if ruling == "ruled" else 95.0
        print("%s: accuracy %.1f%% (goal %.0f%%), numbers typed %.1f%%, baseline %.1f%%" %
              (ruling, percent(o[0], o[1]), goal, percent(o[2], o[3]), percent(b[0], b[1])))
    print("work folder: %s" % work)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
