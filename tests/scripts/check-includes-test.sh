#!/usr/bin/env bash
# Runs scripts/check-includes on small trees of its own, one planted include each: an include
# that points up the layers (or up the levels inside converter/base/, xlsx/, docx/ and pptx/),
# or Qt or app/qt/ included outside app/qt/, gives exactly the lines naming the file, the line
# and the rule, and exit status 1; an include the rules allow gives nothing and 0. Then the
# repository itself, which must pass.
# Prints "N passed, N failed"; exit status 0 only when every case passed.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
script="$root/scripts/check-includes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
number=0

# plant FILE TARGET EXPECTED: FILE (with two lines before the include) includes TARGET in a
# fresh tree, in quotes unless TARGET brings its angle brackets; EXPECTED is what the check must
# print after "FILE:3: ", or "" for nothing.
plant() {
  local file=$1 target=$2 expected=$3 tree status out want written
  number=$((number + 1))
  tree="$work/tree$number"
  mkdir -p "$tree/$(dirname "$file")"
  case $target in
    "<"*) written=$target ;;
    *) written="\"$target\"" ;;
  esac
  printf '#pragma once\n// planted\n#include %s\n' "$written" >"$tree/$file"
  status=0
  out=$("$script" "$tree" 2>/dev/null) || status=$?
  if [ -z "$expected" ]; then
    want=
    [ $status -eq 0 ] && [ -z "$out" ] && ok=yes || ok=no
  else
    want="$file:3: $expected"
    [ $status -eq 1 ] && [ "$out" = "$want" ] && ok=yes || ok=no
  fi
  if [ $ok = yes ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $file includes $target" >&2
    echo "  expected (exit $([ -n "$expected" ] && echo 1 || echo 0)): ${want:-nothing}" >&2
    echo "  got (exit $status): $out" >&2
  fi
}

# The engine's layers, lowest first: foundation, pdf, imaging, converter, formats, facade,
# programs.
plant pdf/fonts/A.cpp imaging/render/B.h \
  "pdf/ (pdf) includes imaging/ (imaging) above it (imaging/render/B.h)"
plant foundation/text/A.cpp pdf/document/B.h \
  "foundation/ (foundation) includes pdf/ (pdf) above it (pdf/document/B.h)"
plant imaging/render/A.cpp xlsx/page/B.h \
  "imaging/ (imaging) includes xlsx/ (formats) above it (xlsx/page/B.h)"
plant imaging/render/A.cpp converter/base/options/B.h \
  "imaging/ (imaging) includes converter/ (converter) above it (converter/base/options/B.h)"
plant xlsx/exporter/A.cpp facade/B.h \
  "xlsx/ (formats) includes facade/ (facade) above it (facade/B.h)"
plant facade/A.cpp app/items/B.h \
  "facade/ (facade) includes app/ (programs) above it (app/items/B.h)"$'\n'"facade/A.cpp:3: the engine includes app/ (app/items/B.h)"
# The converter's other folders sit with its base: no format, nothing of the facade.
plant converter/elements/A.cpp docx/writers/model/B.h \
  "converter/ (converter) includes docx/ (formats) above it (docx/writers/model/B.h)"
plant converter/base/driver/A.cpp facade/B.h \
  "converter/ (converter) includes facade/ (facade) above it (facade/B.h)"
plant converter/pageimages/A.cpp imaging/render/B.h ""
plant converter/base/parsers/A.cpp imaging/ocr/B.h ""
plant facade/A.cpp xlsx/exporter/B.h ""
plant xlsx/exporter/A.cpp imaging/ocr/B.h ""
# The pdf/ folders are one unit.
plant pdf/document/A.cpp pdf/scan/B.h ""
# Stand-ins: the layer of their callers.
plant foundation/files/A.cpp platform/paths/B.h ""
plant pdf/fonts/A.cpp platform/fonts/B.h ""
plant platform/fonts/A.cpp pdf/fonts/B.h ""
plant platform/mainqueue/A.cpp pdf/document/B.h \
  "platform/mainqueue/ (foundation) includes pdf/ (pdf) above it (pdf/document/B.h)"
plant pdf/fonts/A.cpp platform/settings/B.h \
  "pdf/ (pdf) includes platform/settings/ (programs) above it (platform/settings/B.h)"
plant app/defaults/A.cpp platform/settings/B.h ""
plant platform/clipboard/A.cpp imaging/render/B.h \
  "platform/ (foundation) includes imaging/ (imaging) above it (imaging/render/B.h)"
# Inside converter/base/, xlsx/, docx/ and pptx/.
plant converter/base/parsers/A.h converter/base/exporters/B.h \
  "converter/base/parsers includes converter/base/exporters above it (converter/base/exporters/B.h)"
plant converter/base/exporters/A.cpp converter/base/driver/B.h \
  "converter/base/exporters includes converter/base/driver above it (converter/base/driver/B.h)"
plant converter/base/driver/A.cpp converter/base/exporters/B.h ""
plant converter/base/exporters/A.cpp converter/base/package/B.h ""
plant converter/elements/A.cpp converter/base/driver/B.h ""
plant xlsx/runs/A.cpp xlsx/sheet/B.h "xlsx/runs includes xlsx/sheet above it (xlsx/sheet/B.h)"
plant docx/writers/model/A.h docx/analysis/runs/B.h \
  "docx/writers/model includes docx/analysis/runs above it (docx/analysis/runs/B.h)"
plant docx/analysis/paragraphs/A.cpp docx/writers/textboxes/B.h \
  "docx/analysis/paragraphs includes docx/writers/textboxes above it (docx/writers/textboxes/B.h)"
plant docx/analysis/page/A.cpp docx/writers/package/B.h \
  "docx/analysis/page includes docx/writers/package above it (docx/writers/package/B.h)"
plant docx/tables/drawings/A.h docx/writers/model/B.h ""
plant docx/writers/textboxes/A.cpp docx/analysis/sections/B.h ""
plant docx/writers/exporter/A.cpp docx/writers/document/B.h ""
plant pptx/shapes/A.h pptx/slides/B.h "pptx/shapes includes pptx/slides above it (pptx/slides/B.h)"
plant pptx/package/A.cpp pptx/parser/B.h \
  "pptx/package includes pptx/parser above it (pptx/parser/B.h)"
plant pptx/parser/A.cpp pptx/package/B.h ""
plant pptx/freeforms/A.h pptx/shapes/B.h ""
# The programs: the engine never includes them, the desktop program not the front end.
plant app/items/A.cpp tools/vellumcore-cli/B.h "the engine includes tools/ (tools/vellumcore-cli/B.h)"
plant tools/vellumcore-cli/A.cpp app/items/B.h ""
# Qt and the views built on it stay in app/qt/; the engine's own QV... headers are not Qt's.
plant app/items/A.cpp "<QWidget>" "Qt is included outside app/qt/ (<QWidget>)"
plant app/manager/A.h "<QtCore/QString>" "Qt is included outside app/qt/ (<QtCore/QString>)"
plant tests/app/list/A.cpp "<QApplication>" "Qt is included outside app/qt/ (<QApplication>)"
plant app/list/A.cpp app/qt/list/B.h "app/qt/ is included outside app/qt/ (app/qt/list/B.h)"
plant tools/vellumcore-cli/A.cpp app/qt/B.h "app/qt/ is included outside app/qt/ (app/qt/B.h)"
plant tests/app/items/A.cpp app/qt/B.h "app/qt/ is included outside app/qt/ (app/qt/B.h)"
plant app/qt/list/A.cpp "<QWidget>" ""
plant app/qt/A.cpp app/qt/list/B.h ""
plant tests/app/qt/A.cpp "<QTest>" ""
plant tests/app/qt/list/A.cpp app/qt/list/B.h ""
plant app/items/A.cpp foundation/text/QVString.h ""
plant app/items/A.cpp "<string>" ""
# Tests and benchmarks reach every layer.
plant tests/tools/A.cpp tools/vellumcore-cli/B.h ""
plant bench/A.cpp xlsx/exporter/B.h ""

# The repository as it stands.
status=0
out=$("$script" "$root" 2>&1) || status=$?
if [ $status -eq 0 ] && [ -z "$out" ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: the repository breaks the layer order (exit $status):" >&2
  echo "$out" >&2
fi

echo "check-includes: $passed passed, $failed failed"
[ $failed -eq 0 ]
