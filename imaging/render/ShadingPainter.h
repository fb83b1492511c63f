#pragma once
// The shading painter that page renders and the image kit's pictures share: one shading (any
// of the seven types) painted over whatever a canvas's clip lets through. Axial and radial
// shadings are computed per device pixel from a table of their colours along the parameter,
// honouring Extend; function-based shadings are evaluated per pixel inside their Domain; mesh
// shadings are sampled: each triangle, and each patch cut into small cells, is filled with the
// colour at its centre. The shading's BBox and Background are the caller's (the interpreter
// clips to the box; "sh" paints no background).
//
// Ownership and threads: the canvas and the shading are borrowed for the call; nothing is kept.
// Any thread, one canvas per thread. agg may throw std::bad_alloc.
#include <agg2/agg_trans_affine.h>

class Agg2D;
class GfxShading;

// Paints the shading through the canvas's clip, shadingToDevice mapping the shading's space
// (for a function-based shading, the space its Matrix maps into) onto the canvas's pixels, at
// the opacity alpha (0..255). Paints nothing for a null shading, an unknown type, a matrix
// without inverse, or an axial shading whose axis has no length. Leaves the canvas's CTM set
// to what it was, and its path empty.
void paintShading(Agg2D& canvas, GfxShading* shading, const agg::trans_affine& shadingToDevice,
                  unsigned alpha);
