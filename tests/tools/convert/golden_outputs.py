#!/usr/bin/python3
"""The bytes of every workbook and CSV output, held against goldens made by an earlier build.

    golden_outputs.py make  CLI GOLDEN_DIR WORK_DIR   write the goldens (only when the bytes are
                                                      meant to change, or for a new case)
    golden_outputs.py check CLI GOLDEN_DIR WORK_DIR   print one line per difference; exit 1 if any

Each case converts a fixture of tests/fixtures/xlsx-e2e with vellumcore-cli on one worker (with
several, the shared strings come in the order the pages finish) and keeps every part of the
result: the members of a workbook or zipped CSV, the files of a CSV folder. The
only bytes that differ from run to run, the creation and modification times of
docProps/core.xml, are replaced by a fixed time.
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "..", "fixtures", "xlsx-e2e")

# name, fixture, format, output name, extra arguments
CASES = [(f"{stem}-{fmt}", stem, fmt, "book." + fmt, [])
         for stem in ["ruled", "unruled", "numbers", "multiline", "merged", "rotated", "pages",
                      "empty", "unreadable-page"]
         for fmt in ["xlsx", "csv"]] + [
    ("pages-rows-xlsx", "pages", "xlsx", "book.xlsx", ["--all-in-one", "rows"]),
    ("pages-columns-xlsx", "pages", "xlsx", "book.xlsx", ["--all-in-one", "columns"]),
    ("pages-rows-csv", "pages", "csv", "book.csv", ["--all-in-one", "rows"]),
    ("pages-columns-csv", "pages", "csv", "book.csv", ["--all-in-one", "columns"]),
    ("pages-zipped-csv", "pages", "csv", "book.csv.zip", ["--zip-csv"]),
    ("pages-style2-xlsx", "pages", "xlsx", "book.xlsx", ["--format-style", "2"]),
    ("pages-1-9-3-xlsx", "pages", "xlsx", "book.xlsx", ["--pages", "1,9,3"]),
]

TIME = re.compile(rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ")


def normalised(name, data):
    if name == "docProps/core.xml":
        return TIME.sub(b"2000-01-01T00:00:00Z", data)
    return data


def parts(path):
    """{part name: bytes} of an output file or folder."""
    out = {}
    if os.path.isdir(path):
        for root, _, files in os.walk(path):
            for f in files:
                full = os.path.join(root, f)
                with open(full, "rb") as fh:
                    out[os.path.relpath(full, path)] = fh.read()
    else:
        with zipfile.ZipFile(path) as z:
            for info in z.infolist():
                out[info.filename] = normalised(info.filename, z.read(info))
    return out


def convert(cli, work, case):
    name, stem, fmt, outname, extra = case
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    out = os.path.join(folder, outname)
    cmd = [cli, "convert", os.path.join(FIXTURES, stem + ".pdf"), "--format", fmt,
           "--workers", "1"] + extra
    cmd += ["--out", out if not outname.endswith(".zip") else out[:-4]]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        return None, f"{name}: exit {r.returncode}: {r.stderr.strip().splitlines()[-1:]}"
    return parts(out), None


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("make", "check"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, cli, golden, work = sys.argv[1:]
    problems = []
    for case in CASES:
        got, error = convert(cli, work, case)
        if error:
            problems.append(error)
            continue
        folder = os.path.join(golden, case[0])
        if mode == "make":
            shutil.rmtree(folder, ignore_errors=True)
            for part, data in got.items():
                path = os.path.join(folder, part)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as fh:
                    fh.write(data)
            continue
        expected = parts(folder) if os.path.isdir(folder) else {}
        if not expected:
            problems.append(f"{case[0]}: no golden")
            continue
        for part in sorted(set(expected) | set(got)):
            if part not in got:
                problems.append(f"{case[0]}: {part} missing")
            elif part not in expected:
                problems.append(f"{case[0]}: {part} not in the golden")
            elif got[part] != expected[part]:
                problems.append(f"{case[0]}: {part} differs")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
