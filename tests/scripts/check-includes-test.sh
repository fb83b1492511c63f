#!/usr/bin/env bash
# Runs scripts/check-includes on small trees of its own, one planted include each: an include
# that points up the layers (or up the levels inside xlsx/ and docx/) gives exactly one line
# naming the file, the line and the rule, and exit status 1; an include the rules allow gives
# nothing and 0. Then the repository itself, which must pass.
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
# fresh tree; EXPECTED is the one line the check must print after "FILE:3: ", or "" for none.
plant() {
  local file=$1 target=$2 expected=$3 tree status out want
  number=$((number + 1))
  tree="$work/tree$number"
  mkdir -p "$tree/$(dirname "$file")"
  printf '#pragma once\n// planted\n#include "%s"\n' "$target" >"$tree/$file"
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

# The engine's layers, lowest first: foundation, pdf, base, formats, facade, programs.
plant pdf/fonts/A.cpp imaging/render/B.h \
  "pdf/ (pdf) includes imaging/ (base) above it (imaging/render/B.h)"
plant foundation/text/A.cpp pdf/document/B.h \
  "foundation/ (foundation) includes pdf/ (pdf) above it (pdf/document/B.h)"
plant imaging/render/A.cpp xlsx/page/B.h \
  "imaging/ (base) includes xlsx/ (formats) above it (xlsx/page/B.h)"
plant xlsx/exporter/A.cpp facade/B.h \
  "xlsx/ (formats) includes facade/ (facade) above it (facade/B.h)"
plant facade/A.cpp app/items/B.h \
  "facade/ (facade) includes app/ (programs) above it (app/items/B.h)"$'\n'"facade/A.cpp:3: the engine includes app/ (app/items/B.h)"
# The converter's other folders sit with its base: no format, nothing of the facade.
plant converter/elements/A.cpp docx/writers/model/B.h \
  "converter/ (base) includes docx/ (formats) above it (docx/writers/model/B.h)"
plant converter/base/A.cpp facade/B.h \
  "converter/ (base) includes facade/ (facade) above it (facade/B.h)"
plant converter/pageimages/A.cpp imaging/render/B.h ""
plant facade/A.cpp xlsx/exporter/B.h ""
plant xlsx/exporter/A.cpp imaging/ocr/B.h ""
# The pdf/ folders are one unit; so are imaging/ and the converter's base.
plant pdf/document/A.cpp pdf/scan/B.h ""
plant imaging/render/A.cpp converter/base/B.h ""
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
  "platform/ (foundation) includes imaging/ (base) above it (imaging/render/B.h)"
# Inside xlsx/ and docx/.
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
# The programs: the engine never includes them, the desktop program not the front end.
plant app/items/A.cpp tools/vellumcore-cli/B.h "the engine includes tools/ (tools/vellumcore-cli/B.h)"
plant tools/vellumcore-cli/A.cpp app/items/B.h ""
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
