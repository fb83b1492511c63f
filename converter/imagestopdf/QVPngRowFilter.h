#pragma once
// Rows of samples prepared for Flate the way PNG prepares them (ISO/IEC 15948, 9): each row is
// written after a filter byte, as the difference from its left neighbour (Sub), the row above
// (Up), their average (Average) or the Paeth predictor of the three, or as it is (None),
// whichever gives the smallest sum of absolute differences, as PNG writers choose.
// Smooth pictures then compress to a fraction of their plain samples. A PDF reader undoes it
// with /DecodeParms <</Predictor 15 ...>> (ISO 32000-1, 7.4.4.4).
//
// Stateless; any thread.
#include <cstdint>
#include <vector>

// rows rows of rowBytes bytes each, bytesPerPixel (1 to 4) bytes a pixel; the filtered rows,
// (rowBytes + 1) × rows bytes.
std::vector<unsigned char> QVPngFilterRows(const unsigned char* samples, uint64_t rowBytes,
                                           uint64_t rows, int bytesPerPixel);
