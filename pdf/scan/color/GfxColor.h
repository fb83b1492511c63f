#pragma once
// Colour values in 16.16 fixed point (65536 is 1.0), shared by the colour spaces, image colour
// maps, shadings, the graphics state and the interpreter.

// Components of the largest colour space.
constexpr int gfxColorMaxComps = 32;

typedef int GfxColorComp;

constexpr GfxColorComp gfxColorComp1 = 0x10000;

// Real to component: multiply by 65536 and truncate toward zero. Values past the int range
// saturate (a file can ask for any real).
inline GfxColorComp dblToCol(double x)
{
    double v = x * gfxColorComp1;
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return 0x7fffffff;
    }
    if (v <= -2147483648.0) {
        return -0x7fffffff - 1;
    }
    return static_cast<GfxColorComp>(v);
}

inline double colToDbl(GfxColorComp x)
{
    return static_cast<double>(x) / gfxColorComp1;
}

// (v x 255 + 0x8000) >> 16, computed unsigned and kept to 8 bits.
inline unsigned char colToByte(GfxColorComp x)
{
    return static_cast<unsigned char>((static_cast<unsigned int>(x) * 255u + 0x8000u) >> 16);
}

inline GfxColorComp clip01(GfxColorComp x)
{
    return x < 0 ? 0 : x > gfxColorComp1 ? gfxColorComp1 : x;
}

inline double clip01(double x)
{
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

// Clipping of an integer computed from components, which may lie far outside 0..65536.
inline GfxColorComp clipComp(long long x)
{
    return static_cast<GfxColorComp>(x < 0 ? 0 : x > gfxColorComp1 ? gfxColorComp1 : x);
}

// clip(trunc(x)) of a real computed in component units (a NaN gives 0).
inline GfxColorComp clipTrunc(double x)
{
    return x >= gfxColorComp1 ? gfxColorComp1 : x > 0 ? static_cast<GfxColorComp>(x) : 0;
}

struct GfxColor {
    GfxColorComp c[gfxColorMaxComps];
};

typedef GfxColorComp GfxGray;

struct GfxRGB {
    GfxColorComp r, g, b;
};

struct GfxCMYK {
    GfxColorComp c, m, y, k;
};
