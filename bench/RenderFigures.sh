#!/bin/sh
# The page renderer beside mutool (PNM) and pdftoppm (PPM), whole processes timed in turn in the
# same run, one worker each on one core, no compression on either side: the 40-page scanned
# documents (JPEG and CCITT Group 4) and the vector pages at 100, 150 and 300 dpi, then the text
# pages of Debian's R installation manual (r-doc-pdf, 85 pages) at 100 dpi. Each line gives the
# median CPU and wall seconds of RUNS runs and our CPU time over each peer's.
#
#   bench/RenderFigures.sh BUILD_DIR [RUNS]
set -eu
build=$1
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/../tests/fixtures/render/make_scans.py" "$work" 40
cp "$here/../tests/fixtures/render/vector.pdf" "$work/vector.pdf"
core=$(($(nproc) - 1))
for dpi in 100 150 300; do
  for doc in scan-dct-40.pdf scan-g4-40.pdf vector.pdf; do
    taskset -c "$core" "$build/bench/bench_render" "$work/$doc" --peers --dpi "$dpi" --runs "$runs"
  done
done
manual=/usr/share/doc/r-doc-pdf/manual/R-admin.pdf
[ -f "$manual" ] || manual=/usr/share/R/doc/manual/R-admin.pdf
taskset -c "$core" "$build/bench/bench_render" "$manual" --peers --dpi 100 --runs "$runs"
