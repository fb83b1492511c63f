#pragma once
// How a path clips: not at all, by the non-zero winding rule, or by the even-odd rule.

typedef int GfxClipType;

constexpr GfxClipType clipNone = 0;
constexpr GfxClipType clipNormal = 1;
constexpr GfxClipType clipEO = 2;
