#!/usr/bin/env bash
# Installs a build into a fresh prefix, moves the prefix elsewhere, and uses the installed tree
# as its users would, from a folder of their own: vellumcore-cli converts a fixture (the
# workbook is read back by openpyxl) and a scan with OCR, pdf-inspect reads it, a ten-line CMake project finds the
# package, links the library and prints the PDF's page count, and with the resource folder gone
# each installed program refuses to start with one line naming it.
#
#   tests/scripts/install-test.sh BUILD_DIR
#
# Prints "N passed, N failed"; exit status 0 only when every case passed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
fixture="$root/tests/fixtures/xlsx-e2e/pages.pdf"
# The installed programs must find their resources themselves.
unset VELLUMCORE_RESOURCE_ROOT

check() {
  if [ "$2" = yes ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1" >&2
    [ -n "${3:-}" ] && sed 's/^/  /' "$3" >&2
  fi
}

# The build tree's programs and OCR library: an empty run-path entry is the current folder, which
# the loader would search for every library (a libc.so.6 there would be loaded).
for f in "$build/bin/vellumcore-cli" "$build/bin/pdf-inspect" "$build/lib/libvellumcore-ocr.so"; do
  runpath=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  check "$(basename "$f") in the build tree: no empty run-path entry ($runpath)" \
    "$([ -n "$runpath" ] && [[ ":$runpath:" != *::* ]] && echo yes)"
done

# Installed, then moved: nothing in the installed tree may name where it was installed.
staged="$work/staged"
cmake --install "$build" --prefix "$staged" >"$work/install.log" 2>&1
check "cmake --install exits 0" "$([ $? -eq 0 ] && echo yes)" "$work/install.log"
prefix="$work/moved/prefix"
mkdir -p "$work/moved"
mv "$staged" "$prefix"

library=$(find "$prefix" -name libvellumcore.so -type f | head -n 1)
libdir=$(dirname "${library:-$prefix/lib/x}")
resources="$prefix/share/vellumcore/Resources.bundle"
for f in bin/vellumcore-cli bin/pdf-inspect bin/gridmason \
  share/vellumcore/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile \
  share/vellumcore/Resources.bundle/QVPDFOCR.bundle/tessdata/eng.traineddata \
  include/vellumcore/facade/QVPDF2AllConverterWrapper.h \
  include/vellumcore/converter/base/options/QVPDFOptions.h \
  include/vellumcore/converter/base/driver/QVPDFDocument.h; do
  check "installed: $f" "$([ -e "$prefix/$f" ] && echo yes)"
done
check "installed: libvellumcore.so, its OCR library and its package file" \
  "$([ -n "$library" ] && [ -f "$libdir/libvellumcore-ocr.so" ] &&
    [ -f "$libdir/cmake/Vellumcore/VellumcoreConfig.cmake" ] && echo yes)"
# Only the public headers and what they include, not the source tree.
check "installed headers: no reader internals" \
  "$([ ! -e "$prefix/include/vellumcore/pdf" ] && [ ! -e "$prefix/include/vellumcore/xlsx" ] && echo yes)"
for p in vellumcore-cli pdf-inspect gridmason; do
  runpath=$(readelf -d "$prefix/bin/$p" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  check "$p: run path relative to itself ($runpath)" \
    "$([ "$runpath" = "\$ORIGIN/$(realpath --relative-to="$prefix/bin" "$libdir")" ] && echo yes)"
done

# The installed front end from a folder of the user's own.
mkdir -p "$work/user"
cd "$work/user"
status=0
"$prefix/bin/vellumcore-cli" convert "$fixture" --format xlsx --out "$work/user/pages.xlsx" \
  >"$work/convert.out" 2>"$work/convert.err" || status=$?
check "installed vellumcore-cli convert exits 0" "$([ $status -eq 0 ] && echo yes)" "$work/convert.err"
/usr/bin/python3 "$root/tests/tools/convert/check_xlsx.py" xlsx \
  "$root/tests/fixtures/xlsx-e2e/pages.json" "$work/user/pages.xlsx" pages >"$work/check.out" 2>&1
check "the workbook opens in openpyxl with the fixture's cells" "$([ $? -eq 0 ] && echo yes)" "$work/check.out"

# OCR: the installed engine loads its OCR library from its own folder.
printf '%s\n' "{\"out\": \"$work/scan.pdf\", \"width\": 900, \"height\": 200, \"dpi\": 200," \
  "\"pdfImage\": \"flate1\", \"items\": [{\"text\": \"Harbour invoice 4821\", \"x\": 40," \
  "\"y\": 60, \"size\": 48}]}" >"$work/scan.json"
/usr/bin/python3 "$root/tests/fixtures/ocr/make_scan.py" "$work/scan.json" >"$work/ocr.err" 2>&1
status=0
"$prefix/bin/vellumcore-cli" convert "$work/scan.pdf" --format xlsx --ocr --ocr-dpi 200 \
  --out "$work/user/scan.xlsx" >"$work/ocr.out" 2>>"$work/ocr.err" || status=$?
/usr/bin/python3 -c 'import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(" ".join(str(c.value) for ws in wb for r in ws.iter_rows() for c in r if c.value is not None))' \
  "$work/user/scan.xlsx" >"$work/ocr.cells" 2>>"$work/ocr.err"
check "installed vellumcore-cli reads a scan with OCR" \
  "$([ $status -eq 0 ] && grep -q "Harbour invoice" "$work/ocr.cells" && echo yes)" "$work/ocr.err"

"$prefix/bin/pdf-inspect" info "$fixture" >"$work/inspect.out" 2>&1
check "installed pdf-inspect reads the fixture" "$(grep -qx 'pages: 3' "$work/inspect.out" && echo yes)" \
  "$work/inspect.out"

# Another CMake project against the installed package.
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(PageCount LANGUAGES CXX)
find_package(Vellumcore 0.1 REQUIRED)
add_executable(page-count main.cpp headers.cpp)
target_link_libraries(page-count PRIVATE Vellumcore::vellumcore)
EOF
cat >"$work/project/main.cpp" <<'EOF'
#include <cstdio>

#include "converter/base/driver/QVPDFDocument.h"

int main(int argc, char** argv)
{
    QVPDFDocument document(argc > 1 ? argv[1] : "", nullptr, nullptr);
    std::printf("%d\n", document.isOpenSuccess() ? document.pageCount() : -1);
    return document.isOpenSuccess() ? 0 : 1;
}
EOF
# Every installed header compiles in a user's project: none includes one left out.
(cd "$prefix/include/vellumcore" && find . -name '*.h' | sort | sed 's|^\./\(.*\)|#include "\1"|') \
  >"$work/project/headers.cpp"
cmake -S "$work/project" -B "$work/project/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/project.log" 2>&1 && cmake --build "$work/project/build" >>"$work/project.log" 2>&1
check "a project finds the package, compiles every installed header and links" \
  "$([ $? -eq 0 ] && echo yes)" "$work/project.log"
"$work/project/build/page-count" "$fixture" >"$work/count.out" 2>&1
check "the project's program prints the page count" "$([ "$(cat "$work/count.out")" = 3 ] && echo yes)" \
  "$work/count.out"

# Without the resource folder: one line naming it, before any work.
mv "$resources" "$work/moved/Resources.bundle"
expected="$prefix/share/vellumcore/Resources.bundle"
for p in vellumcore-cli pdf-inspect gridmason; do
  case $p in
    vellumcore-cli) args=(convert "$fixture" --format xlsx --out "$work/user/none.xlsx") ;;
    pdf-inspect) args=(info "$fixture") ;;
    gridmason) args=() ;;
  esac
  status=0
  QT_QPA_PLATFORM=offscreen "$prefix/bin/$p" "${args[@]}" >/dev/null 2>"$work/missing.err" </dev/null ||
    status=$?
  check "$p without resources: exit 1, one line naming $expected" \
    "$([ $status -eq 1 ] && [ "$(wc -l <"$work/missing.err")" = 1 ] &&
      grep -qF "$expected" "$work/missing.err" && echo yes)" "$work/missing.err"
done
check "vellumcore-cli without resources writes nothing" "$([ ! -e "$work/user/none.xlsx" ] && echo yes)"

echo "install: $passed passed, $failed failed"
[ $failed -eq 0 ]
