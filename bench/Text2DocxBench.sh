#!/bin/sh
# Text to DOCX beside LibreOffice on the same generated files in the same run: each size (in
# MB, default 20 and 200) through bench_text2docx (one column) and then through
# soffice --headless --convert-to docx, timed by Debian's /usr/bin/time (wall time, peak
# memory), with the output sizes. A size past SOFFICE_MAX_MB (default 200) is run through ours
# alone, and a soffice run longer than SOFFICE_TIMEOUT seconds (default 1800) is stopped and
# reported as such.
#
#   bench/Text2DocxBench.sh BUILD_DIR [MB...]
#
# BUILD_DIR is a Release build (bench/bench_text2docx, lib/ for the engine's resources).
set -eu
build=$(cd "$1" && pwd)
shift
sizes=${*:-20 200}
soffice_max=${SOFFICE_MAX_MB:-200}
soffice_timeout=${SOFFICE_TIMEOUT:-1800}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELLUMCORE_RESOURCE_ROOT="${VELLUMCORE_RESOURCE_ROOT:-$build/lib}"
for mb in $sizes; do
  in="$work/text$mb.txt"
  "$build/bench/bench_text2docx" make "$in" "$mb"
  echo "== $mb MB, $(wc -l < "$in") lines"
  /usr/bin/time -f "ours     %e s  %M KiB" "$build/bench/bench_text2docx" run "$in" "$work/ours.docx" 1
  echo "size     ours $(stat -c %s "$work/ours.docx") bytes"
  rm -f "$work/ours.docx"
  if [ "$mb" -gt "$soffice_max" ]; then
    echo "soffice  not run (over $soffice_max MB)"
    continue
  fi
  # soffice answers 0 even when it wrote nothing: judge it by its output file.
  # Its messages are not wanted, time's line is: time writes it to a file of its own.
  /usr/bin/time -o "$work/time" -f "soffice  %e s  %M KiB" timeout "$soffice_timeout" soffice \
    "-env:UserInstallation=file://$work/profile" --headless --convert-to docx \
    --outdir "$work/lo" "$in" > /dev/null 2>&1 || echo "soffice  stopped or failed"
  cat "$work/time"
  if [ -f "$work/lo/text$mb.docx" ]; then
    echo "size     soffice $(stat -c %s "$work/lo/text$mb.docx") bytes"
  else
    echo "soffice  wrote no output"
  fi
  rm -rf "$work/lo"
done
