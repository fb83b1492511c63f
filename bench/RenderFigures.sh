#!/bin/sh
# The page renderer beside mutool (PNM) and pdftoppm (PPM), whole processes timed in turn in the
# same run, one worker each on one core, no compression on either side: ten scanned US Letter
# pages at 300 dpi (2550 x 3300; JPEG, 8-bit grey Flate and CCITT Group 4) and the vector pages
# at 72, 96, 100, 150, 200 and 300 dpi, then text pages at 100 dpi: Debian's R installation
# manual (r-doc-pdf, 85 pages) and the pdfTeX manual (texlive-doc), when installed. Each line
# gives the median CPU and wall seconds of RUNS runs and our CPU time over each peer's.
#
#   bench/RenderFigures.sh BUILD_DIR [RUNS]
set -eu
build=$1
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/../tests/fixtures/render/make_scans.py" "$work" 10 --letter
cp "$here/../tests/fixtures/render/vector.pdf" "$work/vector.pdf"
core=$(($(nproc) - 1))
for dpi in 72 96 100 150 200 300; do
  for doc in letter-dct.pdf letter-flate8.pdf letter-g4.pdf vector.pdf; do
    taskset -c "$core" "$build/bench/bench_render" "$work/$doc" --peers --dpi "$dpi" --runs "$runs"
  done
done
manual=/usr/share/doc/r-doc-pdf/manual/R-admin.pdf
[ -f "$manual" ] || manual=/usr/share/R/doc/manual/R-admin.pdf
for doc in "$manual" /usr/share/doc/texlive-doc/pdftex/manual/pdftex-a.pdf; do
  [ -f "$doc" ] || continue
  taskset -c "$core" "$build/bench/bench_render" "$doc" --peers --dpi 100 --runs "$runs"
done
