#!/usr/bin/python3
"""OCR fidelity of vellumcore-cli on scans made at run time, beside tesseract (run on demand, not
part of the test suite).

  /usr/bin/python3 tests/fidelity/ocr_fidelity.py [--cli PATH] [--scans DIR] [--only REGEX]
                                                  [--jobs N] [--keep DIR] [--check] [--verbose]
                                                  [--time [--core N] [--repeat N]
                                                   [--time-also CLI]...]

The scans come from make_ocr_scans.py (beside this script), drawn into the work folder unless
--scans names a folder it filled before: text pages of varied fonts and invoices with a ruled
table of amounts, at 150, 200 and 300 dpi, straight and turned by 0.8 and 1.5 degrees, with light
noise, each wrapped into a PDF at its own resolution and at 96 ppi. For every case:

  ours       `vellumcore-cli convert NAME.pdf --format xlsx --ocr --workers 1`, the workbook's
             text in reading order: rows top to bottom, the cells of a row left to right, a
             number cell written as its format shows it;
  tesseract  `tesseract IMAGE - --psm 3` and `--psm 11` on the scan itself (its resolution
             written in the file), and the better of the two;
  amounts    for an invoice, how many of its amounts (unit prices, line amounts, subtotal, VAT,
             total) the workbook holds as number cells of that value.

The character error rate is the edit distance between the output and the truth, each
normalised (NFKC, typographic quotes and dashes made plain, every run of white space one
blank), over the truth's length, in percent. Every tesseract runs with OMP_THREAD_LIMIT=1 and
every conversion with one worker, so --jobs cases run side by side without crowding each other.

--time then times one page of each kind (text, invoice) at 300 dpi, straight and turned by 1.5
degrees, on one core (taskset), through /usr/bin/time, in the same run: our conversion of the
PDF beside `tesseract page.png out --psm 11` on its scan, each the fastest of --repeat runs;
--time-also adds another build of the CLI (say, an earlier one) to the same table.

Cases marked * are the documents kept aside from tuning (make_ocr_scans.py says which).

--check exits 1 when our rate is more than 0.5 points above tesseract's better one on any case,
or an amount of an invoice is not a number cell of its value.
"""
import argparse
import concurrent.futures
import difflib
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GOAL_POINTS = 0.5
PLAIN = str.maketrans({"\u2018": "'", "\u2019": "'", "\u201c": '"', "\u201d": '"',
                       "\u2013": "-", "\u2014": "-", "\u2212": "-", "\u00a0": " "})


def norm(text):
    text = unicodedata.normalize("NFKC", text).translate(PLAIN)
    return " ".join(text.split())


def levenshtein(a, b):
    """Edit distance by the bit-parallel method of Myers (1999) as Hyyro (2001) states it for
    whole strings: one pass over b, a's column held as bit vectors in Python integers."""
    if not a:
        return len(b)
    if not b:
        return len(a)
    peq = {}
    for i, ch in enumerate(a):
        peq[ch] = peq.get(ch, 0) | (1 << i)
    mask = (1 << len(a)) - 1
    top = 1 << (len(a) - 1)
    pv, mv, score = mask, 0, len(a)
    for ch in b:
        eq = peq.get(ch, 0)
        xv = eq | mv
        xh = (((eq & pv) + pv) ^ pv) | eq
        ph = mv | ~(xh | pv)
        mh = pv & xh
        if ph & top:
            score += 1
        elif mh & top:
            score -= 1
        ph = (ph << 1) | 1
        mh <<= 1
        pv = (mh | ~(xv | ph)) & mask
        mv = (ph & xv) & mask
    return score


def cer(output, truth):
    t = norm(truth)
    return 100.0 * levenshtein(t, norm(output)) / max(1, len(t))


# ---------------------------------------------------------------- outputs

def shown(value, number_format):
    """A number cell's text as its format shows it (the formats the engine writes)."""
    fmt = number_format or "General"
    percent = "%" in fmt
    if percent:
        value *= 100
    decimals = re.search(r"\.(0+)", fmt)
    if decimals:
        text = ("{:,.%df}" if "," in fmt else "{:.%df}") % len(decimals.group(1))
        text = text.format(value)
    elif fmt.startswith("General") or fmt.startswith("0"):
        text = ("{:,}" if "," in fmt else "{}").format(
            int(value) if float(value).is_integer() else value)
    else:
        text = repr(value)
    return text + ("%" if percent else "")


def read_workbook(path):
    """(the text in reading order, the values of its number cells)."""
    import warnings

    import openpyxl
    warnings.simplefilter("ignore")
    lines, numbers = [], []
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            cells = []
            for c in row:
                if c.value is None:
                    continue
                if isinstance(c.value, (int, float)) and not isinstance(c.value, bool):
                    numbers.append(float(c.value))
                    cells.append(shown(c.value, c.number_format))
                else:
                    cells.append(str(c.value))
            if cells:
                lines.append(" ".join(cells))
    return "\n".join(lines), numbers


def typed_amounts(amounts, numbers):
    left = list(numbers)
    count = 0
    for _, value in amounts:
        for i, number in enumerate(left):
            if abs(number - value) <= 1e-9 * max(1.0, abs(value)):
                count += 1
                del left[i]
                break
    return count


def run_ours(cli, pdf, out):
    r = subprocess.run([cli, "convert", pdf, "--format", "xlsx", "--ocr", "--workers", "1",
                        "--out", out, "--overwrite"], capture_output=True, text=True)
    if r.returncode != 0 or not os.path.exists(out):
        return None
    return read_workbook(out)


def run_tesseract(image, psm):
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    r = subprocess.run(["tesseract", image, "-", "--psm", str(psm)], capture_output=True,
                       text=True, env=env)
    return r.stdout


# ---------------------------------------------------------------- one case

def judge(case, scans, work, cli):
    """Every figure of one scan: a dict."""
    image = os.path.join(scans, case["image"])
    truth = "\n".join(case["lines"])
    result = {"name": case["name"], "heldout": case["heldout"], "amounts": len(case["amounts"])}
    result["psm3"] = cer(run_tesseract(image, 3), truth)
    result["psm11"] = cer(run_tesseract(image, 11), truth)
    for pdf, key in zip(case["pdfs"], ("dpi", "96ppi")):
        got = run_ours(cli, os.path.join(scans, pdf), os.path.join(work, pdf[:-4] + ".xlsx"))
        if got is None:
            result[key] = (None, 0)
            continue
        text, numbers = got
        result[key] = (cer(text, truth), typed_amounts(case["amounts"], numbers))
        result[key + " text"] = text
    result["truth"] = truth
    return result


def differences(truth, output):
    """The words that differ, as "truth -> output" lines."""
    a, b = norm(truth).split(" "), norm(output).split(" ")
    lines = []
    for op, a1, a2, b1, b2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
        if op != "equal":
            lines.append("    %r -> %r" % (" ".join(a[a1:a2]), " ".join(b[b1:b2])))
    return lines


def make_scans(folder, only):
    args = ["/usr/bin/python3", os.path.join(HERE, "make_ocr_scans.py"), folder]
    if only:
        args += ["--only", only]
    subprocess.run(args, check=True)


# ---------------------------------------------------------------- timing

def timed(args, core, env=None):
    """(wall seconds, peak MB) of one process pinned to one core, by /usr/bin/time."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".time") as report:
        subprocess.run(["taskset", "-c", str(core), "/usr/bin/time", "-o", report.name, "-f",
                        "%e %M"] + args, capture_output=True, env=env)
        seconds, kb = report.read().split()[-2:]
    return float(seconds), int(kb) / 1024.0


def time_pages(cases, scans, work, clis, core, repeat):
    """Each page's fastest of `repeat` runs, ours (one column per CLI) beside tesseract."""
    print("\ntime per page on core %d, fastest of %d runs (/usr/bin/time, same run)"
          % (core, repeat))
    names = ["ours" if i == 0 else "cli %d" % (i + 1) for i in range(len(clis))]
    print("%-18s" % "page" + "".join("%9s s %6s MB" % (n, n) for n in names) +
          "%11s s %6s MB" % ("tesseract", "tess") +
          "".join("%9s" % ("ratio" if i == 0 else "ratio %d" % (i + 1)) for i in range(len(clis))))
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    for case in cases:
        pdf = os.path.join(scans, case["pdfs"][0])
        out = os.path.join(work, "timed.xlsx")
        figures = []
        for cli in clis:
            figures.append(min(timed([cli, "convert", pdf, "--format", "xlsx", "--ocr",
                                      "--workers", "1", "--out", out, "--overwrite"], core)
                               for _ in range(repeat)))
        peer = min(timed(["tesseract", os.path.join(scans, case["image"]),
                          os.path.join(work, "timed"), "--psm", "11"], core, env)
                   for _ in range(repeat))
        print("%-18s" % case["name"] + "".join("%11.2f %9.0f" % f for f in figures) +
              "%13.2f %9.0f" % peer + "".join("%9.2f" % (f[0] / peer[0]) for f in figures))


# ---------------------------------------------------------------- report

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "bin", "vellumcore-cli"))
    parser.add_argument("--scans", help="a folder make_ocr_scans.py filled (else drawn anew)")
    parser.add_argument("--only", help="only the cases whose name matches this expression")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", help="keep the scans and outputs in this folder")
    parser.add_argument("--time", action="store_true", help="time one page per kind too")
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per page")
    parser.add_argument("--time-also", action="append", default=[], metavar="CLI",
                        help="another vellumcore-cli to time beside ours (e.g. an older build)")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--verbose", action="store_true",
                        help="list the words that differ in each failing case")
    args = parser.parse_args()

    work = args.keep or tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    failed = False
    try:
        scans = args.scans
        if not scans:
            scans = os.path.join(work, "scans")
            make_scans(scans, args.only)
        cases = []
        for path in sorted(glob.glob(os.path.join(scans, "*.json"))):
            with open(path, encoding="utf-8") as f:
                case = json.load(f)
            if not args.only or re.search(args.only, case["name"]):
                cases.append(case)
        outputs = os.path.join(work, "outputs")
        os.makedirs(outputs, exist_ok=True)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            results = list(pool.map(lambda c: judge(c, scans, outputs, args.cli), cases))

        print("%-20s %-6s %8s %8s %8s %8s %9s %8s %9s" % (
            "case", "pdf", "ours", "psm 3", "psm 11", "best", "ours-best", "amounts", "verdict"))
        for r in results:
            best = min(r["psm3"], r["psm11"])
            for key in ("dpi", "96ppi"):
                rate, typed_count = r[key]
                bad_rate = rate is None or rate > best + GOAL_POINTS
                bad_amounts = typed_count < r["amounts"]
                verdict = "FAIL" if (bad_rate or bad_amounts) else "ok"
                failed = failed or verdict == "FAIL"
                amounts = "%d/%d" % (typed_count, r["amounts"]) if r["amounts"] else "-"
                print("%-20s %-6s %8s %7.2f%% %7.2f%% %7.2f%% %9s %8s %9s" % (
                    r["name"] + ("*" if r["heldout"] else ""), key,
                    "failed" if rate is None else "%.2f%%" % rate, r["psm3"], r["psm11"], best,
                    "-" if rate is None else "%+.2f" % (rate - best), amounts, verdict))
                if args.verbose and verdict == "FAIL" and rate is not None:
                    print("\n".join(differences(r["truth"], r[key + " text"])))
        print("(* kept aside from tuning; rates are character error rates, lower is better)")
        if args.time:
            chosen = {}
            for case in cases:
                if case["dpi"] == 300 and abs(case["skew"]) in (0.0, 1.5):
                    kind = re.sub(r"[A-Z\d]+$", "", case["document"])
                    chosen.setdefault((kind, abs(case["skew"])), case)
            time_pages([chosen[k] for k in sorted(chosen)], scans, outputs,
                       [args.cli] + args.time_also, args.core, max(1, args.repeat))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if (args.check and failed) else 0


if __name__ == "__main__":
    sys.exit(main())
