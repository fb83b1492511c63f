#!/usr/bin/python3
"""Compares converted spreadsheets with the expected cells of a fixture (see
tests/fixtures/xlsx-e2e/make_fixtures.py for the expectation format).

  check_xlsx.py xlsx EXPECTED.json OUT.xlsx [pages|rows|columns]
      the workbook read by openpyxl: sheet names, cell values and types, number formats where the
      expectation names one, merged ranges; no cell beyond the expected ones
  check_xlsx.py csv EXPECTED.json FOLDER [pages|rows|columns]
      the CSV folder read back: "Sheet N.csv" files in UTF-16LE with a byte order mark, columns
      separated by tabs, texts quoted with doubled inner quotes
  check_xlsx.py lo-csv EXPECTED.json STEM [pages|rows|columns]
      LibreOffice's CSV export of the workbook, one STEM-<sheet name>.csv per sheet: the same
      values (numbers compared as numbers)
  check_xlsx.py opens FILE...
      every workbook opens in openpyxl and every CSV folder reads back; prints one line per file

A warning openpyxl gives while loading a workbook (a part it does not understand, a workbook
without its default cell style) is a difference like any other: it reads such cells with looks
of its own.

Prints one line per difference and exits with 1 when there is any.
"""
import csv
import io
import json
import math
import os
import sys
import warnings


def load_expected(path, mode):
    with open(path, encoding="utf-8") as f:
        expected = json.load(f)
    if mode == "pages":
        return expected["sheets"], set(expected.get("optional_sheets", []))
    return [expected[mode]], set()


def split_ref(ref):
    letters = "".join(ch for ch in ref if ch.isalpha())
    col = 0
    for ch in letters:
        col = col * 26 + ord(ch) - ord("A") + 1
    return int(ref[len(letters):]), col


def ref_of(row, col):
    letters = ""
    while col > 0:
        col, rem = divmod(col - 1, 26)
        letters = chr(ord("A") + rem) + letters
    return "%s%d" % (letters, row)


def same_number(a, b):
    return math.isclose(float(a), float(b), rel_tol=1e-9, abs_tol=1e-12)


def number_of_export(text):
    """A value as LibreOffice exports it: plain, except that percentages keep their sign."""
    if text.endswith("%"):
        return float(text[:-1]) / 100.0
    return float(text)


def load_workbook(path):
    """The workbook read by openpyxl and the warnings it gave while reading."""
    import openpyxl

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        wb = openpyxl.load_workbook(path)
    return wb, [str(w.message) for w in caught]


def check_xlsx(expected_sheets, optional, path):
    problems = []
    wb, warned = load_workbook(path)
    problems += ["%s: openpyxl warns: %s" % (os.path.basename(path), w) for w in warned]
    # A sheet no page filled (a page that failed) may be left out.
    names = [e["name"] for e in expected_sheets
             if e["name"] not in optional or e["name"] in wb.sheetnames]
    if wb.sheetnames != names:
        problems.append("sheets: %r, expected %r" % (wb.sheetnames, names))
    for e in expected_sheets:
        if e["name"] not in wb.sheetnames:
            continue
        ws = wb[e["name"]]
        got = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is not None and cell.value != "":
                    got[cell.coordinate] = cell
        for ref, want in e["cells"].items():
            cell = got.pop(ref, None)
            where = "%s!%s" % (e["name"], ref)
            if cell is None:
                problems.append("%s: missing, expected %r" % (where, want["value"]))
                continue
            value = want["value"]
            if isinstance(value, str):
                if cell.value != value:
                    problems.append("%s: %r, expected text %r" % (where, cell.value, value))
            elif isinstance(cell.value, bool) or not isinstance(cell.value, (int, float)):
                problems.append("%s: %r, expected the number %r" % (where, cell.value, value))
            elif not same_number(cell.value, value):
                problems.append("%s: %r, expected %r" % (where, cell.value, value))
            fmt = want.get("format")
            if fmt is not None and cell.number_format != fmt:
                problems.append("%s: format %r, expected %r" % (where, cell.number_format, fmt))
        for ref, cell in sorted(got.items()):
            problems.append("%s!%s: unexpected %r" % (e["name"], ref, cell.value))
        merged = sorted(str(r) for r in ws.merged_cells.ranges)
        if merged != sorted(e["merged"]):
            problems.append("%s: merged %r, expected %r" % (e["name"], merged, e["merged"]))
    return problems


def read_csv_cells(path):
    """The cells of one of our CSV files by reference; problems with the encoding as a list."""
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    if not data.startswith(b"\xff\xfe"):
        problems.append("%s: no UTF-16LE byte order mark" % os.path.basename(path))
    text = data[2:].decode("utf-16-le")
    cells = {}
    reader = csv.reader(io.StringIO(text, newline=""), delimiter="\t", quotechar='"',
                        doublequote=True, strict=True)
    for r, fields in enumerate(reader, start=1):
        for c, field in enumerate(fields, start=1):
            if field != "":
                cells[ref_of(r, c)] = field
    return cells, problems


def compare_texts(where, got, want_cells, numeric):
    problems = []
    for ref, want in want_cells.items():
        text = got.pop(ref, None)
        if text is None:
            problems.append("%s!%s: missing, expected %r" % (where, ref, want["text"]))
        elif numeric and not isinstance(want["value"], str):
            try:
                ok = same_number(number_of_export(text), want["value"])
            except ValueError:
                ok = False
            if not ok:
                problems.append("%s!%s: %r, expected %r" % (where, ref, text, want["value"]))
        elif text != (want["value"] if numeric else want["text"]):
            problems.append("%s!%s: %r, expected %r" % (where, ref, text,
                                                        want["value"] if numeric else want["text"]))
    for ref, text in sorted(got.items()):
        problems.append("%s!%s: unexpected %r" % (where, ref, text))
    return problems


def check_csv(expected_sheets, folder):
    problems = []
    for i, e in enumerate(expected_sheets, start=1):
        path = os.path.join(folder, "Sheet %d.csv" % i)
        if not os.path.exists(path):
            # A sheet without text may leave no file (all pages in one sheet).
            if e["cells"]:
                problems.append("%s: missing" % path)
            continue
        cells, bad = read_csv_cells(path)
        problems += bad
        problems += compare_texts("Sheet %d.csv" % i, cells, e["cells"], False)
    extra = sorted(set(os.listdir(folder)) -
                   {"Sheet %d.csv" % i for i in range(1, len(expected_sheets) + 1)})
    if extra:
        problems.append("unexpected files %r" % extra)
    return problems


def check_lo_csv(expected_sheets, stem):
    problems = []
    for e in expected_sheets:
        path = "%s-%s.csv" % (stem, e["name"])
        if not os.path.exists(path):
            if e["cells"]:
                problems.append("%s: not written by LibreOffice" % path)
            continue
        cells = {}
        with open(path, encoding="utf-8-sig", newline="") as f:
            for r, fields in enumerate(csv.reader(f), start=1):
                for c, field in enumerate(fields, start=1):
                    if field != "":
                        cells[ref_of(r, c)] = field
        problems += compare_texts(os.path.basename(path), cells, e["cells"], True)
    return problems


def opens(paths):
    problems = []
    for path in paths:
        try:
            if os.path.isdir(path):
                names = sorted(os.listdir(path))
                count = 0
                for name in names:
                    cells, bad = read_csv_cells(os.path.join(path, name))
                    problems += ["%s: %s" % (path, b) for b in bad]
                    count += len(cells)
                print("%s: %d files, %d cells" % (path, len(names), count))
            else:
                wb, warned = load_workbook(path)
                problems += ["%s: openpyxl warns: %s" % (path, w) for w in warned]
                cells = sum(1 for ws in wb for row in ws.iter_rows() for c in row
                            if c.value is not None)
                print("%s: %d sheets, %d cells" % (path, len(wb.sheetnames), cells))
        except Exception as exc:  # any failure to read is the finding
            problems.append("%s: %s: %s" % (path, type(exc).__name__, exc))
    return problems


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    kind = argv[1]
    if kind == "opens":
        problems = opens(argv[2:])
    else:
        mode = argv[4] if len(argv) > 4 else "pages"
        expected, optional = load_expected(argv[2], mode)
        if kind == "xlsx":
            problems = check_xlsx(expected, optional, argv[3])
        elif kind == "csv":
            problems = check_csv(expected, argv[3])
        elif kind == "lo-csv":
            problems = check_lo_csv(expected, argv[3])
        else:
            print(__doc__)
            return 2
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
