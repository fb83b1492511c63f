#!/usr/bin/python3
"""Compares a converted table fixture with its expected cells, cell by cell (see
tests/fixtures/tables/make_tables.py for the expectation format: a list of rows of cells).

  check_table_cells.py xlsx EXPECTED.json OUT.xlsx
      the first worksheet read by openpyxl: every expected text in its row and column, every
      expected number held as a number of that value, every range the expectation lists under
      "merged" merged, and no text in a cell the expectation leaves empty
  check_table_cells.py csv EXPECTED.json FOLDER
      "Sheet 1.csv" of the CSV folder: the same texts in the same places

Texts are compared after NFKC and collapsing white space. Prints one line per difference and
exits with 1 when there is any.
"""
import json
import os
import sys
import unicodedata
import warnings


def norm(text):
    return " ".join(unicodedata.normalize("NFKC", str(text)).split())


def ref_of(row, col):
    letters = ""
    while col > 0:
        col, rem = divmod(col - 1, 26)
        letters = chr(ord("A") + rem) + letters
    return "%s%d" % (letters, row)


def same_number(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def read_xlsx(path):
    """{(row, col): value} of the first worksheet, and its merged ranges."""
    import openpyxl
    warnings.simplefilter("ignore")
    ws = openpyxl.load_workbook(path).worksheets[0]
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None and norm(c.value) != "":
                cells[(c.row, c.column)] = c.value
    return cells, {str(r) for r in ws.merged_cells.ranges}


def read_csv(folder):
    """{(row, col): text} of Sheet 1.csv: tabs between fields, quoted fields with doubled quotes."""
    with open(os.path.join(folder, "Sheet 1.csv"), "rb") as f:
        text = f.read().decode("utf-16").lstrip("\ufeff")
    cells, row, col, field, quoted, i = {}, 1, 1, [], False, 0
    while i <= len(text):
        ch = text[i] if i < len(text) else "\n"
        if quoted:
            if ch == '"' and text[i + 1:i + 2] == '"':
                field.append('"')
                i += 1
            elif ch == '"':
                quoted = False
            else:
                field.append(ch)
        elif ch == '"' and not field:
            quoted = True
        elif ch in "\t\n":
            if norm("".join(field)):
                cells[(row, col)] = "".join(field)
            field = []
            row, col = (row + 1, 1) if ch == "\n" else (row, col + 1)
        else:
            field.append(ch)
        i += 1
    return cells


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("xlsx", "csv"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, expected_path, out = sys.argv[1:]
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    if mode == "xlsx":
        cells, merged = read_xlsx(out)
    else:
        cells, merged = read_csv(out), set()
    problems = []
    wanted = set()
    for r, row in enumerate(expected["rows"], start=1):
        for c, cell in enumerate(row, start=1):
            if not norm(cell["text"]):
                continue
            wanted.add((r, c))
            got = cells.get((r, c))
            if mode == "xlsx" and "value" in cell:
                ok = (isinstance(got, (int, float)) and not isinstance(got, bool) and
                      same_number(float(got), cell["value"]))
            else:
                ok = got is not None and norm(got) == norm(cell["text"])
            if not ok:
                problems.append("%s: expected %r, got %r" % (ref_of(r, c), cell.get(
                    "value", cell["text"]), got))
    for (r, c), got in sorted(cells.items()):
        if (r, c) not in wanted:
            problems.append("%s: expected nothing, got %r" % (ref_of(r, c), got))
    if mode == "xlsx":
        for ref in expected.get("merged", []):
            if ref not in merged:
                problems.append("%s: not merged (merged: %s)" % (ref, sorted(merged)))
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
