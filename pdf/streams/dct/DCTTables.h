#pragma once
// Constant tables and helpers of the DCT decoder, shared by its source files.
#include <array>

struct DCTHuffTable;

// Natural (row-major) index of each coefficient in zig-zag order (T.81 Figure A.6), built by
// walking the anti-diagonals.
constexpr std::array<unsigned char, 64> makeDCTZigZag()
{
    std::array<unsigned char, 64> zz{};
    int i = 0;
    for (int d = 0; d < 15; ++d) {
        for (int k = 0; k <= d; ++k) {
            // Odd diagonals run down-left from the top row, even ones up-right from the left.
            int row = (d & 1) ? k : d - k;
            int col = d - row;
            if (row < 8 && col < 8) {
                zz[i++] = static_cast<unsigned char>(row * 8 + col);
            }
        }
    }
    return zz;
}

inline constexpr std::array<unsigned char, 64> dctZigZag = makeDCTZigZag();

static_assert(dctZigZag[1] == 1 && dctZigZag[2] == 8 && dctZigZag[3] == 16 && dctZigZag[5] == 2 &&
                  dctZigZag[63] == 63,
              "zig-zag order");

// Fills the short-code look-up of a table whose counts and symbols are set.
void buildHuffLookup(DCTHuffTable* tbl);
