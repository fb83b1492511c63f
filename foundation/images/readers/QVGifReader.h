#pragma once
// GIF files read from their bytes in memory through giflib: every frame becomes a picture of the
// logical screen's size, composed as an animation shows it (each frame drawn over what the
// earlier ones left, after their disposal: kept, cleared, or put back as before). Transparent
// pixels become the alpha plane; a picture of at most 256 colours is indexed, one of more
// colours (frames with palettes of their own) is RGB. GIF states no resolution.
//
// Memory: the screen is held as R, G, B, A (bounded by kQVImageMaxBufferBytes), and one frame's
// rows are decoded at a time. Stateless; any thread.
#include <cstddef>
#include <string>

#include "foundation/images/readers/QVRasterImage.h"

// Hands each frame to sink in order; with pixels false, one picture of the screen's size and
// no samples. False, with *reason (may be null) saying why, when the data is no GIF, is
// damaged, ends early or holds no frame, or when sink stopped the reading (reason untouched).
bool QVReadGif(const unsigned char* data, size_t size, bool pixels, const QVRasterPageSink& sink,
               std::string* reason);
