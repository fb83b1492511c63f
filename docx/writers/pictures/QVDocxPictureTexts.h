#pragma once
// The texts the picture infos give the shape writers: colours as hex digits, opacities, dash
// phases and dash patterns. Numbers from the PDF are held to their ranges before they become
// integers, so every text is well-formed whatever the file held (NaN, 1e30, negative lengths).
//
// Ownership: every text lives in an autoreleased string of the calling thread: valid until
// that thread's current pool ends; nothing is shared between threads.
#include <cstdint>

class QVArray;
class QVColor;

// v within 0..1; NaN gives `nanValue`.
float QVDocxUnitValue(float v, float nanValue);
// v within -kQVDocxMaxDashLength..kQVDocxMaxDashLength (NaN gives 0), truncated toward zero.
int64_t QVDocxDashWhole(double v);

// "RRGGBB" (with "#" first when asked) of red, green and blue, each held to 0..1, times 255,
// truncated; "FFFFFF" when the colour is missing or `painted` is false.
const char* QVDocxPictureColorText(QVColor* color, bool painted, bool withHash);
// "%0.2f" of the opacity held to 0..1 (NaN counts as 1).
const char* QVDocxPictureAlphaText(float alpha);
// "%ld" of the phase.
const char* QVDocxPictureWholeText(int64_t value);
// Null without an array; else each length held to 0..kQVDocxMaxDashLength and truncated (and,
// with raiseShort, raised to 1 below 2), joined by single blanks, cut at a whole entry so the
// text stays within 1,023 bytes. An empty array gives "".
const char* QVDocxPictureDashText(QVArray* dashes, bool raiseShort);
