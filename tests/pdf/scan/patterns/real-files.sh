#!/usr/bin/env bash
# On demand, not part of scripts/test: parses every pattern and shading object of the PDFs
# under /usr/share/doc and of meshes made by ghostscript and cairo (make-meshes.sh), listed
# with qpdf --json; prints counts and the reason of each refusal.
#   tests/pdf/scan/patterns/real-files.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make-meshes.sh" "$work/meshes"
{ find -L /usr/share/doc -name '*.pdf' -type f | sort; ls "$work"/meshes/*.pdf; } >"$work/files"
echo "$(wc -l <"$work/files") PDF files"
xargs -d '\n' /usr/bin/python3 "$here/list-objects.py" <"$work/files" >"$work/objects"
echo "$(wc -l <"$work/objects") objects holding patterns or shadings"
cmake --build "$build" --target test_pdf_scan >/dev/null
VC_PATTERN_REAL_FILES="$work/objects" ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
  "$build/tests/test_pdf_scan" --gtest_filter='PatternRealFiles.*'
