#pragma once
// The canvas's blend modes as an agg blender for pixfmt_custom_blend_rgba: the sixteen blend
// modes of PDF's transparency model (ISO 32000-1, 11.3.5) and a knockout copy, over
// premultiplied RGBA pixels. Source colours arrive straight (solid paints, gradients) or
// premultiplied (images), chosen by the template argument.
//
// The source's alpha times the coverage is the source's shape and opacity together; the
// result is the standard's basic compositing formula (11.3.3) in premultiplied form:
//     r = (1 - as) b + as (1 - ab) s + as ab B(b / ab, s),    ar = as + ab - as ab
// where B is the blend function, s the source colour, b the backdrop (premultiplied) and a the
// alphas. Normal is B(b, s) = s, which is source-over.
#include <agg2/agg_basics.h>
#include <agg2/agg_color_rgba.h>

#include <algorithm>
#include <cmath>

namespace agg2dblend {

// The numbering is the standard's order, as the content reader numbers /BM.
enum Mode : unsigned {
    Normal = 0,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    ColorDodge,
    ColorBurn,
    HardLight,
    SoftLight,
    Difference,
    Exclusion,
    Hue,
    Saturation,
    Color,
    Luminosity,
    // Not a blend mode: the source replaces what is under it in proportion to its coverage,
    // so that the objects of a knockout group do not show through each other.
    Knockout,
    ModeCount
};

// One separable blend function on components in 0..1: b the backdrop, s the source.
inline float separable(unsigned mode, float b, float s)
{
    switch (mode) {
    case Multiply:
        return b * s;
    case Screen:
        return b + s - b * s;
    case Overlay: // hard light with the roles exchanged
        return b <= 0.5f ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
    case Darken:
        return std::min(b, s);
    case Lighten:
        return std::max(b, s);
    case ColorDodge:
        // A black backdrop stays black even under white, as the later edition of the
        // standard settles.
        if (b <= 0) {
            return 0;
        }
        return s >= 1 ? 1 : std::min(1.0f, b / (1 - s));
    case ColorBurn:
        if (b >= 1) {
            return 1;
        }
        return s <= 0 ? 0 : 1 - std::min(1.0f, (1 - b) / s);
    case HardLight:
        return s <= 0.5f ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
    case SoftLight: {
        if (s <= 0.5f) {
            return b - (1 - 2 * s) * b * (1 - b);
        }
        const float d = b <= 0.25f ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
        return b + (2 * s - 1) * (d - b);
    }
    case Difference:
        return std::fabs(b - s);
    case Exclusion:
        return b + s - 2 * b * s;
    default:
        return s;
    }
}

inline float lum(const float* c)
{
    return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
}

// Brings a colour whose luminosity was moved back into the cube without changing it.
inline void clipColor(float* c)
{
    const float l = lum(c);
    const float n = std::min({c[0], c[1], c[2]});
    const float x = std::max({c[0], c[1], c[2]});
    for (int i = 0; i < 3; ++i) {
        if (n < 0 && l - n > 0) {
            c[i] = l + (c[i] - l) * l / (l - n);
        }
        if (x > 1 && x - l > 0) {
            c[i] = l + (c[i] - l) * (1 - l) / (x - l);
        }
    }
}

inline void setLum(const float* c, float l, float* out)
{
    const float d = l - lum(c);
    for (int i = 0; i < 3; ++i) {
        out[i] = c[i] + d;
    }
    clipColor(out);
}

inline float sat(const float* c)
{
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// The colour c with saturation s: its largest component s, its smallest 0, the middle one
// in proportion.
inline void setSat(const float* c, float s, float* out)
{
    int mx = 0;
    int mn = 0;
    for (int i = 1; i < 3; ++i) {
        if (c[i] > c[mx]) {
            mx = i;
        }
        if (c[i] < c[mn]) {
            mn = i;
        }
    }
    if (mx == mn) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const int mid = 3 - mx - mn;
    const float range = c[mx] - c[mn];
    out[mid] = (c[mid] - c[mn]) * s / range;
    out[mx] = s;
    out[mn] = 0;
}

// The blend function of any mode on RGB in 0..1.
inline void blend(unsigned mode, const float* b, const float* s, float* out)
{
    float t[3];
    switch (mode) {
    case Hue:
        setSat(s, sat(b), t);
        setLum(t, lum(b), out);
        return;
    case Saturation:
        setSat(b, sat(s), t);
        setLum(t, lum(b), out);
        return;
    case Color:
        setLum(s, lum(b), out);
        return;
    case Luminosity:
        setLum(b, lum(s), out);
        return;
    default:
        for (int i = 0; i < 3; ++i) {
            out[i] = separable(mode, b[i], s[i]);
        }
        return;
    }
}

template <bool PremultipliedSource> struct Blender {
    typedef agg::rgba8T<agg::linear> color_type;
    typedef agg::order_rgba order_type;
    typedef color_type::value_type value_type;

    static void blend_pix(unsigned mode, value_type* p, value_type r, value_type g, value_type b,
                          value_type a, agg::cover_type cover)
    {
        const unsigned alpha = (unsigned(a) * cover + 127) / 255;
        if (mode == Knockout) {
            // Premultiplied source, faded by the coverage only: what it covers is replaced.
            const unsigned k = cover;
            const unsigned sr = PremultipliedSource ? r : (r * unsigned(a) + 127) / 255;
            const unsigned sg = PremultipliedSource ? g : (g * unsigned(a) + 127) / 255;
            const unsigned sb = PremultipliedSource ? b : (b * unsigned(a) + 127) / 255;
            p[0] = value_type((p[0] * (255 - k) + sr * k + 127) / 255);
            p[1] = value_type((p[1] * (255 - k) + sg * k + 127) / 255);
            p[2] = value_type((p[2] * (255 - k) + sb * k + 127) / 255);
            p[3] = value_type((p[3] * (255 - k) + unsigned(a) * k + 127) / 255);
            return;
        }
        if (alpha == 0) {
            return;
        }
        const float as = alpha / 255.0f;
        float s[3];
        if (PremultipliedSource) {
            const float inv = a ? 1.0f / a : 0.0f;
            s[0] = std::min(1.0f, r * inv);
            s[1] = std::min(1.0f, g * inv);
            s[2] = std::min(1.0f, b * inv);
        } else {
            s[0] = r / 255.0f;
            s[1] = g / 255.0f;
            s[2] = b / 255.0f;
        }
        const float ab = p[3] / 255.0f;
        float mixed[3] = {s[0], s[1], s[2]};
        if (p[3] > 0 && mode != Normal) {
            const float inv = 1.0f / p[3];
            const float back[3] = {std::min(1.0f, p[0] * inv), std::min(1.0f, p[1] * inv),
                                   std::min(1.0f, p[2] * inv)};
            float blended[3];
            blend(mode, back, s, blended);
            // Where the backdrop is partly transparent the source shows through as itself.
            for (int i = 0; i < 3; ++i) {
                mixed[i] = (1 - ab) * s[i] + ab * blended[i];
            }
        }
        for (int i = 0; i < 3; ++i) {
            const float v = (1 - as) * p[i] + as * mixed[i] * 255.0f;
            p[i] = value_type(std::clamp(std::lround(v), 0L, 255L));
        }
        p[3] = value_type(std::clamp(std::lround((as + ab - as * ab) * 255.0f), 0L, 255L));
    }
};

} // namespace agg2dblend
