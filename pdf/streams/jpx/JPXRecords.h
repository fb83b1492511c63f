#pragma once
// The records a JPEG 2000 codestream is decoded into: the coding parameters of a tile-component,
// and the tile, tile-component, resolution, precinct, sub-band and code-block structures that
// packets fill. All are owned by their JPXStream (through the tile that holds them).
#include <cstdint>
#include <vector>

// Largest number of samples over all tile-components of an image, and of output samples: beyond
// them the image is refused before anything is allocated (one int per sample, 1 GB).
constexpr int64_t jpxMaxSamples = int64_t(1) << 28;
// Tile indexes are 16-bit, so more tiles can never all be initialised.
constexpr int64_t jpxMaxTiles = 65535;
// Tile records times components (each carries its own coding parameters).
constexpr int64_t jpxMaxTileComps = int64_t(1) << 18;
// Precincts and code-blocks of the whole image: every tile keeps its structures until the end
// of the codestream.
constexpr int64_t jpxMaxPrecincts = int64_t(1) << 20;
constexpr int64_t jpxMaxCodeBlocks = int64_t(1) << 22;
// Largest decomposition level count, and the largest number of magnitude bit-planes a
// coefficient may carry (one bit is kept below them for the midpoint, within a 32-bit int).
constexpr unsigned jpxMaxLevels = 32;
constexpr int jpxMaxBitPlanes = 30;
// Coding passes one code-block may carry over all its packets (passes past its bit-planes are
// received but not decoded).
constexpr unsigned jpxMaxPasses = 3 * 64 + 1;

// Coding style of one tile-component (COD / COC).
struct JPXCodingParams {
    unsigned codingStyle = 0;         // bit 0 precincts, bit 1 SOP, bit 2 EPH
    unsigned decompositionLevels = 0; // 0 to 32
    unsigned codeBlockWidthExp = 6;   // 2 to 10
    unsigned codeBlockHeightExp = 6;
    unsigned codeBlockStyle = 0;
    unsigned wavelet = 1; // 0: irreversible 9/7, otherwise reversible 5/3
    // Per resolution level: low nibble width exponent, high nibble height exponent.
    unsigned char precinctSizes[jpxMaxLevels + 1];
};

// Quantisation of one tile-component (QCD / QCC).
struct JPXQuantParams {
    unsigned quantStyle = 0; // low 5 bits style, bits 5 to 7 guard bits
    std::vector<unsigned> quantSteps;
};

// Parameters of one component in one tile.
struct JPXCompParams {
    bool isSigned = false;
    unsigned precision = 8;
    unsigned xSeparation = 1, ySeparation = 1;
    JPXCodingParams coding;
    JPXQuantParams quant;
    bool tileCOC = false; // set by this tile's own COC (a tile COD leaves it alone)
    bool tileQCC = false;
};

// One codeword segment of a code-block: its bytes in the block's data and the passes it holds.
struct JPXSegment {
    uint32_t length = 0;
    unsigned passes = 0;
    unsigned firstPass = 0;
};

struct JPXCodeBlock {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // band coordinates
    bool seen = false;
    unsigned lBlock = 3;
    unsigned zeroBitPlanes = 0;
    unsigned passCount = 0; // coding passes received so far
    std::vector<unsigned char> data;
    std::vector<JPXSegment> segments;
    // Current packet.
    bool included = false;
    unsigned newPasses = 0;
};

// A tag tree over a grid of code-blocks; level 0 holds the leaves.
struct JPXTagTree {
    struct Level {
        uint32_t width, height;
        size_t offset;
    };
    std::vector<Level> levels;
    std::vector<int32_t> value;
    std::vector<unsigned char> known;
};

struct JPXPrecinctBand {
    uint32_t cbX0 = 0, cbY0 = 0, cbX1 = 0, cbY1 = 0; // code-block indexes inside the band's grid
    JPXTagTree inclusion, zeroBitPlanes;
};

struct JPXPrecinct {
    JPXPrecinctBand bands[3];
};

struct JPXSubband {
    unsigned orientation = 0; // 0 LL, 1 HL, 2 LH, 3 HH
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t originX = 0, originY = 0; // where the band starts inside the samples array
    unsigned cbWidthExp = 0, cbHeightExp = 0;
    uint32_t cbFirstX = 0, cbFirstY = 0; // grid index of the first code-block column and row
    uint32_t cbAcross = 0, cbDown = 0;
    int magnitudeBits = 0; // Mb: guard bits + exponent - 1
    float stepSize = 1.0f;
    std::vector<JPXCodeBlock> codeBlocks;
};

struct JPXResLevel {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    unsigned precinctWidthExp = 15, precinctHeightExp = 15;
    uint32_t precFirstX = 0, precFirstY = 0, precAcross = 0, precDown = 0;
    std::vector<JPXSubband> bands; // one for r = 0, HL LH HH otherwise
    std::vector<JPXPrecinct> precincts;
};

struct JPXTileComp {
    JPXCompParams params;
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<int32_t> samples;
    std::vector<float> realSamples; // the 9/7 path between dequantisation and the DC shift
    std::vector<JPXResLevel> resolutions;
};

// One packet's precinct, located for the position-driven progression orders.
struct JPXPrecinctRef {
    uint32_t component;
    uint32_t resolution;
    uint32_t precinct;
    uint64_t refY, refX;
};

struct JPXTile {
    bool initialised = false;
    unsigned progressionOrder = 0;
    unsigned layerCount = 1;
    unsigned multiComponentTransform = 0;
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<JPXTileComp> components;
    // Packet order: the precincts in progression order and the next packet.
    std::vector<JPXPrecinctRef> precinctOrder;
    uint64_t nextPacket = 0;
};
