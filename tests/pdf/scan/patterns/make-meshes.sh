#!/usr/bin/env bash
# Writes PDFs with mesh shadings made by real producers into DIR: ghostscript's ps2pdf from
# PostScript shfill of types 4 to 7, and cairo mesh patterns (python3-cairo) when installed.
#   tests/pdf/scan/patterns/make-meshes.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
ps() {
  printf '%%!PS\n%s\nshowpage\n' "$2" >"$dir/$1.ps"
  ps2pdf "$dir/$1.ps" "$dir/$1.pdf"
  rm -f "$dir/$1.ps"
}
ps type4 '<< /ShadingType 4 /ColorSpace /DeviceRGB /DataSource [0 100 100 1 0 0 0 300 100 0 1 0 0 200 300 0 0 1 1 400 300 1 1 0] >> shfill'
ps type5 '<< /ShadingType 5 /ColorSpace /DeviceRGB /VerticesPerRow 2 /DataSource [100 100 1 0 0 300 100 0 1 0 100 300 0 0 1 300 300 1 1 0] >> shfill'
ps type6 '<< /ShadingType 6 /ColorSpace /DeviceRGB /DataSource [0 100 100 100 166 100 233 100 300 166 300 233 300 300 300 300 233 300 166 300 100 233 100 166 100 1 0 0 0 1 0 0 0 1 1 1 0] >> shfill'
ps type7 '<< /ShadingType 7 /ColorSpace /DeviceRGB /DataSource [0 100 100 100 166 100 233 100 300 166 300 233 300 300 300 300 233 300 166 300 100 233 100 166 100 166 166 166 233 233 233 233 166 1 0 0 0 1 0 0 0 1 1 1 0] >> shfill'
if /usr/bin/python3 -c 'import cairo' 2>/dev/null; then
  /usr/bin/python3 - "$dir/cairo-mesh.pdf" <<'PY'
import sys
import cairo
surface = cairo.PDFSurface(sys.argv[1], 300, 300)
ctx = cairo.Context(surface)
mesh = cairo.MeshPattern()
mesh.begin_patch()
mesh.move_to(20, 20)
mesh.curve_to(100, 0, 200, 40, 280, 20)
mesh.line_to(280, 280)
mesh.curve_to(200, 300, 100, 260, 20, 280)
for corner, rgb in enumerate([(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0)]):
    mesh.set_corner_color_rgb(corner, *rgb)
mesh.end_patch()
ctx.set_source(mesh)
ctx.paint()
surface.finish()
PY
else
  echo "python3-cairo not installed: no cairo mesh" >&2
fi
