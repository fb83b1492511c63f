#pragma once
// A picture as the program's views take it: width x height pixels of 4 bytes (R, G, B, A,
// not premultiplied), rows top-down and width x 4 bytes apart, plus the size in points the
// picture stands for (which may be fractional while the pixels are whole).
#include <cstddef>
#include <cstdint>
#include <vector>

struct QVRGBAPicture {
    int width = 0;
    int height = 0;
    double pointWidth = 0;
    double pointHeight = 0;
    std::vector<uint8_t> rgba;

    bool isEmpty() const { return width <= 0 || height <= 0 || rgba.empty(); }
    // The pixel at (x, y) as 0xRRGGBBAA; 0 outside the picture.
    uint32_t pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 0;
        }
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
};
