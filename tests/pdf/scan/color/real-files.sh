#!/usr/bin/env bash
# On demand, not part of scripts/test: parses every colour space and function object of the
# PDFs under /usr/share/doc (counts and the reason of each refusal), and compares flat-colour
# pages of each family with pdftoppm (poppler-utils).
#   tests/pdf/scan/color/real-files.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../../.." && pwd)
build=${1:-$root/build}
list=$(mktemp)
trap 'rm -f "$list"' EXIT
find -L /usr/share/doc -name '*.pdf' -type f | sort >"$list"
echo "$(wc -l <"$list") PDF files under /usr/share/doc"
cmake --build "$build" --target test_pdf_scan >/dev/null
VC_COLOR_REAL_FILES="$list" ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
  "$build/tests/test_pdf_scan" --gtest_filter='ColorRealFiles.*'
