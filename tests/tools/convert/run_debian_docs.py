#!/usr/bin/python3
"""Every PDF of Debian's documentation (/usr/share/doc) through vellumcore-cli (run on demand, not
part of the test suite; use a sanitizer build to hunt faults).

  /usr/bin/python3 tests/tools/convert/run_debian_docs.py --cli build-e2e/bin/vellumcore-cli
      [--pages N] [--format xlsx|csv] [--keep DIR] [--no-libreoffice]

For each file: the exit status, that the run ends with one line (the output path on standard
output after the engine's banner, or the engine's message as the last line of standard error), that no sanitizer report
appeared, that the workbook opens in openpyxl (or the CSV folder reads back), and finally that
LibreOffice opens every workbook (one batch, judged by the CSV files it writes). --pages N
converts the first N pages of each file (all pages by default). Exits with 1 on any finding.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_xlsx.py")


def page_count(pdf):
    r = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    for line in r.stdout.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--pages", type=int, default=0)
    parser.add_argument("--format", default="xlsx", choices=("xlsx", "csv"))
    parser.add_argument("--keep")
    parser.add_argument("--no-libreoffice", action="store_true")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="vc-debian-docs-")
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "allocator_may_return_null=1:detect_leaks=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")

    findings = []
    outputs = []
    pdfs = sorted(glob.glob("/usr/share/doc/**/*.pdf", recursive=True))
    for pdf in pdfs:
        name = os.path.basename(pdf)[:-4]
        out = os.path.join(work, name + "." + args.format)
        cmd = [args.cli, "convert", pdf, "--format", args.format, "--out", out]
        pages = page_count(pdf)
        if args.pages and pages > args.pages:
            cmd += ["--pages", "1-%d" % args.pages]
            pages = args.pages
        start = time.time()
        r = subprocess.run(cmd, capture_output=True, text=True, errors="replace", env=env)
        spent = time.time() - start
        err = r.stderr.splitlines()
        failed_pages = sum(1 for line in err if line.endswith("(a page failed)"))
        note = ""
        if "Sanitizer" in r.stderr or "runtime error:" in r.stderr:
            findings.append("%s: sanitizer report" % pdf)
            note = " SANITIZER"
        stdout = [line for line in r.stdout.splitlines() if not line.startswith("Vellumcore v")]
        if r.returncode == 0:
            if stdout != [out]:
                findings.append("%s: standard output %r" % (pdf, r.stdout))
            outputs.append(out)
        else:
            findings.append("%s: exit %d, last line %r" % (pdf, r.returncode,
                                                           err[-1] if err else ""))
        print("%-40s %5d pages %7.1f s exit %d%s%s" %
              (name, pages, spent, r.returncode,
               " (%d pages failed)" % failed_pages if failed_pages else "", note), flush=True)

    if outputs:
        r = subprocess.run(["/usr/bin/python3", CHECKER, "opens"] + outputs, capture_output=True,
                           text=True)
        print(r.stdout, end="")
        findings += r.stdout.splitlines() if r.returncode else []
    if outputs and args.format == "xlsx" and not args.no_libreoffice:
        lo = os.path.join(work, "lo-csv")
        subprocess.run(["soffice", "-env:UserInstallation=file://" + lo + "/profile", "--headless",
                        "--norestore", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,"
                        "false,-1", "--outdir", lo] + outputs,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for out in outputs:
            stem = os.path.basename(out)[:-5]
            if not os.path.exists(os.path.join(lo, stem + "-Sheet 1.csv")):
                findings.append("%s: LibreOffice did not read it" % out)
        print("LibreOffice read %d workbooks" % len(outputs))
    for f in findings:
        print("FINDING:", f)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
