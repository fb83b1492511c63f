#!/bin/sh
# Images to PDF beside img2pdf on the same files in the same run: 200 JPEG files of about 2 MB
# and 50 RGB PNG files of the same pictures, each set through both programs in turn, timed by
# Debian's /usr/bin/time (wall time, peak memory), with the output sizes.
#
#   bench/ImagesToPdfBench.sh BUILD_DIR [JPEGS PNGS]
#
# BUILD_DIR is a Release build (bench/bench_imagestopdf).
set -eu
build=$1
jpegs=${2:-200}
pngs=${3:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
"$build/bench/bench_imagestopdf" make "$work/in" "$jpegs" "$pngs"
for kind in jpg png; do
  count=$(ls "$work/in" | grep -c "\.$kind\$")
  echo "== $count .$kind files, $(du -sm "$work/in" --exclude="*.$( [ $kind = jpg ] && echo png || echo jpg)" | cut -f1) MB"
  /usr/bin/time -f "ours     %e s  %M KiB" "$build/bench/bench_imagestopdf" run "$work/ours.pdf" "$work/in" "$kind"
  # img2pdf takes its files in the order given: the same name order.
  /usr/bin/time -f "img2pdf  %e s  %M KiB" sh -c 'img2pdf -o "$0" "$1"/*."$2"' "$work/peer.pdf" "$work/in" "$kind"
  echo "sizes    ours $(stat -c %s "$work/ours.pdf") bytes, img2pdf $(stat -c %s "$work/peer.pdf") bytes"
done
