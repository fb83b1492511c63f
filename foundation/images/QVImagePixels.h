#pragma once
// The one ink-to-light conversion behind every image reader and writer that meets CMYK.

// Plain (not inverted) CMYK bytes to RGB: each channel is its ink's complement dimmed by black.
inline void qvCMYKToRGB(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                        unsigned char* r, unsigned char* g, unsigned char* b)
{
    const double black = 1.0 - k / 255.0;
    *r = static_cast<unsigned char>((255.0 - c) * black);
    *g = static_cast<unsigned char>((255.0 - m) * black);
    *b = static_cast<unsigned char>((255.0 - y) * black);
}
