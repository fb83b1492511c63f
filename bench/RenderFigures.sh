#!/bin/sh
# Pages per second of the page renderer beside mutool (PNM) and pdftoppm (PPM), at the same
# resolution in the same run, one worker each, no compression on either side: the 40-page
# scanned documents (JPEG and CCITT Group 4) and the vector pages, at 150 and 300 dpi; then the
# text pages of Debian's R installation manual (r-doc-pdf, 85 pages) at 100 dpi against mutool,
# both on one core.
#
#   bench/RenderFigures.sh BUILD_DIR [TIMER ...]
#
# TIMER (optional) is a command that times a whole process and takes "-- COMMAND"; without one
# each command is timed once with /usr/bin/time.
set -eu
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/../tests/fixtures/render/make_scans.py" "$work" 40
cp "$here/../tests/fixtures/render/vector.pdf" "$work/vector.pdf"
for dpi in 150 300; do
  for doc in scan-dct-40.pdf scan-g4-40.pdf vector.pdf; do
    echo "== $doc at $dpi dpi"
    "$build/bench/bench_render" "$work/$doc" --dpi "$dpi"
    if [ $# -gt 0 ]; then
      "$@" -- "$build/bench/bench_render" "$work/$doc" --dpi "$dpi"
      "$@" -- mutool draw -q -r "$dpi" -F pnm -o "$work/m%d.pnm" "$work/$doc"
      "$@" -- pdftoppm -cropbox -r "$dpi" "$work/$doc" "$work/p"
    else
      /usr/bin/time -f "ours %e s %M KiB" "$build/bench/bench_render" "$work/$doc" --dpi "$dpi" >/dev/null
      /usr/bin/time -f "mutool %e s %M KiB" mutool draw -q -r "$dpi" -F pnm -o "$work/m%d.pnm" "$work/$doc"
      /usr/bin/time -f "pdftoppm %e s %M KiB" pdftoppm -cropbox -r "$dpi" "$work/$doc" "$work/p"
    fi
    rm -f "$work"/m*.pnm "$work"/p*.ppm
  done
done
manual=/usr/share/doc/r-doc-pdf/manual/R-admin.pdf
[ -f "$manual" ] || manual=/usr/share/R/doc/manual/R-admin.pdf
echo "== R-admin.pdf (text) at 100 dpi, one core"
core=$(($(nproc) - 1))
/usr/bin/time -f "ours %e s %M KiB" taskset -c "$core" "$build/bench/bench_render" "$manual" --dpi 100
/usr/bin/time -f "mutool %e s %M KiB" taskset -c "$core" mutool draw -q -r 100 -F pnm -o "$work/m%d.pnm" "$manual"
rm -f "$work"/m*.pnm
