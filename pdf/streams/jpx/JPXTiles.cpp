// JPXStream: the tile-part header and the set-up of a tile's geometry, resolutions, precincts,
// sub-bands and code-blocks.
#include <algorithm>
#include <tuple>

#include "pdf/document/base/Error.h"
#include "pdf/streams/BufStream.h"
#include "pdf/streams/jpx/JPXStream.h"

namespace {

// ceil(a / 2^k) and floor(a / 2^k) for a >= 0, k up to 63.
inline uint64_t ceilShift(uint64_t a, unsigned k)
{
    return k >= 64 ? (a ? 1 : 0) : (a + ((uint64_t(1) << k) - 1)) >> k;
}

inline uint64_t ceilDiv(uint64_t a, uint64_t b)
{
    return (a + b - 1) / b;
}

// ceil((a - 2^(k-1) * o) / 2^k) for a >= 0: a band edge at decomposition level k >= 1.
inline uint64_t bandEdge(uint64_t a, unsigned k, unsigned o)
{
    int64_t half = o ? (int64_t(1) << (k - 1)) : 0;
    int64_t v = int64_t(a) - half;
    int64_t d = int64_t(1) << k;
    if (v <= 0) {
        return 0; // only reached when the band is empty anyway (both edges clamp alike)
    }
    return static_cast<uint64_t>((v + d - 1) / d);
}

void initTagTree(JPXTagTree* tree, uint32_t w, uint32_t h)
{
    tree->levels.clear();
    size_t total = 0;
    while (true) {
        tree->levels.push_back({w, h, total});
        total += size_t(w) * h;
        if (w <= 1 && h <= 1) {
            break;
        }
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    tree->value.assign(total, 0);
    tree->known.assign(total, 0);
}

// Magnitude bit count and step size of a band: b is the band's index among the quantisation
// values (0 for LL, 3(r - 1) + 1 + orientation otherwise), level its decomposition level.
void setQuantisation(const JPXCompParams& cp, JPXSubband* band, unsigned b, unsigned level)
{
    unsigned style = cp.quant.quantStyle & 0x1F;
    int guard = static_cast<int>(cp.quant.quantStyle >> 5);
    const std::vector<unsigned>& steps = cp.quant.quantSteps;
    unsigned exponent = 0, mantissa = 0;
    if (!steps.empty()) {
        if (style == 1) {
            // Derived: the LL value scaled by the band's level.
            exponent = steps[0] >> 11;
            mantissa = steps[0] & 0x7FF;
            int e = static_cast<int>(exponent) - static_cast<int>(cp.coding.decompositionLevels) +
                    static_cast<int>(level);
            exponent = e < 0 ? 0 : static_cast<unsigned>(e);
        } else {
            // A segment with too few values repeats its last one.
            unsigned v = steps[std::min<size_t>(b, steps.size() - 1)];
            if (style == 0) {
                exponent = v >> 3;
            } else {
                exponent = v >> 11;
                mantissa = v & 0x7FF;
            }
        }
    }
    band->magnitudeBits = guard + static_cast<int>(exponent) - 1;
    // Nominal range: the precision plus the band's gain (0 LL, 1 HL and LH, 2 HH).
    int gain = band->orientation == 0 ? 0 : band->orientation == 3 ? 2 : 1;
    int rb = static_cast<int>(cp.precision) + gain;
    double step = (1.0 + mantissa / 2048.0);
    int e = rb - static_cast<int>(exponent);
    band->stepSize = static_cast<float>(e >= 0 ? step * double(int64_t(1) << std::min(e, 62))
                                               : step / double(int64_t(1) << std::min(-e, 62)));
}

} // namespace

bool JPXStream::readTilePart()
{
    unsigned tileIndex, tpIndex, tpCount;
    uint32_t psot;
    if (!readUWord(&tileIndex) || !readULong(&psot) || !readUByte(&tpIndex) ||
        !readUByte(&tpCount)) {
        error(errSyntaxError, getPos(), "Error in JPX SOT marker segment");
        return false;
    }
    if (tileIndex >= image.tiles.size() || (tpIndex != 0 && !image.tiles[tileIndex].initialised)) {
        error(errSyntaxError, getPos(), "Weird tile index in JPX stream");
        return false;
    }
    JPXTile* tile = &image.tiles[tileIndex];
    // A tile set up already keeps its parameters: later tile-parts may not change them.
    JPXTile scratch;
    JPXTile* target = tile;
    if (tile->initialised) {
        scratch.components.resize(tile->components.size());
        target = &scratch;
    }
    bool toEnd = psot == 0;
    uint32_t left = 0;
    if (!toEnd) {
        if (psot < 14) {
            error(errSyntaxError, getPos(), "Error in JPX SOT marker segment");
            return false;
        }
        left = psot - 12;
    }
    while (true) {
        int segType;
        unsigned segLen;
        if (!readMarkerHdr(&segType, &segLen)) {
            error(errSyntaxError, getPos(), "Error in JPX tile-part codestream");
            return false;
        }
        uint32_t used = segType == 0x93 ? 2 : segLen + 2;
        if (!toEnd) {
            if (used > left) {
                error(errSyntaxError, getPos(), "Error in JPX tile-part codestream");
                return false;
            }
            left -= used;
        }
        if (segType == 0x93) { // SOD
            break;
        }
        switch (segType) {
        case 0x52: { // COD
            const char* msg = "Error in JPX COD marker segment";
            unsigned scod, prog, layers, mct;
            JPXCodingParams cp;
            if (!readUByte(&scod) || !readUByte(&prog) || !readUWord(&layers) || !readUByte(&mct)) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
            cp.codingStyle = scod;
            if (!readCodingParams(&cp, (scod & 1) != 0, msg)) {
                return false;
            }
            if (layers == 0) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
            target->progressionOrder = prog;
            target->layerCount = layers;
            target->multiComponentTransform = mct;
            for (JPXTileComp& tc : target->components) {
                if (!tc.params.tileCOC) {
                    tc.params.coding = cp;
                }
            }
            break;
        }
        case 0x53: { // COC
            const char* msg = "Error in JPX COC marker segment";
            unsigned comp, idxLen, scoc;
            if (!readComponentIndex(&comp, &idxLen) || comp >= image.componentCount ||
                !readUByte(&scoc)) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
            JPXCodingParams cp = target->components[comp].params.coding;
            cp.codingStyle = (cp.codingStyle & ~1u) | (scoc & 1);
            if (!readCodingParams(&cp, (scoc & 1) != 0, msg)) {
                return false;
            }
            target->components[comp].params.coding = cp;
            target->components[comp].params.tileCOC = true;
            break;
        }
        case 0x5C: { // QCD
            const char* msg = "Error in JPX QCD marker segment";
            JPXQuantParams qp;
            if (segLen < 3 || !readQuantParams(&qp, segLen - 2, msg)) {
                if (segLen < 3) {
                    error(errSyntaxError, getPos(), msg);
                }
                return false;
            }
            for (JPXTileComp& tc : target->components) {
                if (!tc.params.tileQCC) {
                    tc.params.quant = qp;
                }
            }
            break;
        }
        case 0x5D: { // QCC
            const char* msg = "Error in JPX QCC marker segment";
            unsigned comp, idxLen;
            JPXQuantParams qp;
            if (!readComponentIndex(&comp, &idxLen) || comp >= image.componentCount ||
                segLen < 3 + idxLen) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
            if (!readQuantParams(&qp, segLen - 2 - idxLen, msg)) {
                return false;
            }
            target->components[comp].params.quant = qp;
            target->components[comp].params.tileQCC = true;
            break;
        }
        case 0x5E:
            error(errUnimplemented, -1, "Got a JPX RGN segment");
            if (!skipSegment(segLen, "Error in JPX RGN marker segment")) {
                return false;
            }
            break;
        case 0x5F:
            error(errUnimplemented, -1, "Got a JPX POC segment");
            if (!skipSegment(segLen, "Error in JPX POC marker segment")) {
                return false;
            }
            break;
        case 0x61:
            error(errUnimplemented, -1, "Got a JPX PPT segment");
            if (!skipSegment(segLen, "Error in JPX PPT marker segment")) {
                return false;
            }
            break;
        case 0x58:
            if (!skipSegment(segLen, "Error in JPX PLT marker segment")) {
                return false;
            }
            break;
        case 0x64:
            if (!skipSegment(segLen, "Error in JPX COM marker segment")) {
                return false;
            }
            break;
        default:
            error(errSyntaxError, getPos(),
                  "Unknown marker segment {0:02x} in JPX tile-part stream", segType);
            skipSegment(segLen, nullptr);
            break;
        }
    }
    if (tpIndex == 0 && !tile->initialised) {
        if (!initTile(tile, tileIndex)) {
            return false;
        }
    }
    return readTilePartData(tileIndex, left, toEnd);
}

bool JPXStream::initTile(JPXTile* tile, unsigned tileIndex)
{
    uint32_t col = tileIndex % image.tilesAcross;
    uint32_t row = tileIndex / image.tilesAcross;
    uint64_t x0 = uint64_t(image.xTileOffset) + uint64_t(col) * image.xTileSize;
    uint64_t y0 = uint64_t(image.yTileOffset) + uint64_t(row) * image.yTileSize;
    uint64_t x1 = x0 + image.xTileSize;
    uint64_t y1 = y0 + image.yTileSize;
    tile->x0 = static_cast<uint32_t>(std::max<uint64_t>(x0, image.xOffset));
    tile->y0 = static_cast<uint32_t>(std::max<uint64_t>(y0, image.yOffset));
    tile->x1 = static_cast<uint32_t>(std::min<uint64_t>(x1, image.xSize));
    tile->y1 = static_cast<uint32_t>(std::min<uint64_t>(y1, image.ySize));
    tile->initialised = true;
    tile->nextPacket = 0;
    for (JPXTileComp& tc : tile->components) {
        if (!initTileComp(tile, &tc)) {
            return false;
        }
    }
    return buildPrecinctOrder(tile);
}

bool JPXStream::initTileComp(JPXTile* tile, JPXTileComp* tc)
{
    const JPXCompParams& cp = tc->params;
    const JPXCodingParams& cod = cp.coding;
    tc->x0 = static_cast<uint32_t>(ceilDiv(tile->x0, cp.xSeparation));
    tc->y0 = static_cast<uint32_t>(ceilDiv(tile->y0, cp.ySeparation));
    tc->x1 = static_cast<uint32_t>(ceilDiv(tile->x1, cp.xSeparation));
    tc->y1 = static_cast<uint32_t>(ceilDiv(tile->y1, cp.ySeparation));
    uint32_t w = tc->x1 - tc->x0;
    uint32_t h = tc->y1 - tc->y0;
    // Bounded by the image's sample count checked at SIZ.
    tc->samples.assign(size_t(w) * h, 0);
    unsigned nl = cod.decompositionLevels;
    tc->resolutions.assign(nl + 1, JPXResLevel());
    for (unsigned r = 0; r <= nl; ++r) {
        JPXResLevel& res = tc->resolutions[r];
        unsigned shift = nl - r;
        res.x0 = static_cast<uint32_t>(ceilShift(tc->x0, shift));
        res.y0 = static_cast<uint32_t>(ceilShift(tc->y0, shift));
        res.x1 = static_cast<uint32_t>(ceilShift(tc->x1, shift));
        res.y1 = static_cast<uint32_t>(ceilShift(tc->y1, shift));
        unsigned pp = cod.precinctSizes[r];
        res.precinctWidthExp = pp & 0x0F;
        res.precinctHeightExp = pp >> 4;
        if (res.x1 > res.x0 && res.y1 > res.y0) {
            res.precFirstX = res.x0 >> res.precinctWidthExp;
            res.precFirstY = res.y0 >> res.precinctHeightExp;
            res.precAcross =
                static_cast<uint32_t>(ceilShift(res.x1, res.precinctWidthExp) - res.precFirstX);
            res.precDown =
                static_cast<uint32_t>(ceilShift(res.y1, res.precinctHeightExp) - res.precFirstY);
        }
        int64_t nPrec = int64_t(res.precAcross) * res.precDown;
        image.precinctsMade += nPrec;
        if (image.precinctsMade > jpxMaxPrecincts) {
            error(errSyntaxError, getPos(), "Error in JPX stream");
            return false;
        }
        unsigned bandPPx = res.precinctWidthExp - (r > 0 ? 1 : 0);
        unsigned bandPPy = res.precinctHeightExp - (r > 0 ? 1 : 0);
        unsigned cbwExp = std::min(cod.codeBlockWidthExp, bandPPx);
        unsigned cbhExp = std::min(cod.codeBlockHeightExp, bandPPy);
        unsigned nBands = r == 0 ? 1 : 3;
        res.bands.assign(nBands, JPXSubband());
        const JPXResLevel* lower = r > 0 ? &tc->resolutions[r - 1] : nullptr;
        for (unsigned b = 0; b < nBands; ++b) {
            JPXSubband& band = res.bands[b];
            if (r == 0) {
                band.orientation = 0;
                band.x0 = res.x0;
                band.y0 = res.y0;
                band.x1 = res.x1;
                band.y1 = res.y1;
                setQuantisation(cp, &band, 0, nl);
            } else {
                band.orientation = b + 1;
                unsigned level = nl - r + 1;
                unsigned ox = band.orientation & 1;  // HL, HH
                unsigned oy = band.orientation >> 1; // LH, HH
                band.x0 = static_cast<uint32_t>(bandEdge(tc->x0, level, ox));
                band.x1 = static_cast<uint32_t>(bandEdge(tc->x1, level, ox));
                band.y0 = static_cast<uint32_t>(bandEdge(tc->y0, level, oy));
                band.y1 = static_cast<uint32_t>(bandEdge(tc->y1, level, oy));
                band.originX = ox ? lower->x1 - lower->x0 : 0;
                band.originY = oy ? lower->y1 - lower->y0 : 0;
                setQuantisation(cp, &band, 3 * (r - 1) + 1 + b, level);
            }
            // The band must fit its place in the samples array.
            if (band.x1 < band.x0 || band.y1 < band.y0 ||
                uint64_t(band.originX) + (band.x1 - band.x0) > w ||
                uint64_t(band.originY) + (band.y1 - band.y0) > h) {
                band.x1 = band.x0;
                band.y1 = band.y0;
            }
            band.cbWidthExp = cbwExp;
            band.cbHeightExp = cbhExp;
            if (band.x1 > band.x0 && band.y1 > band.y0) {
                band.cbFirstX = band.x0 >> cbwExp;
                band.cbFirstY = band.y0 >> cbhExp;
                band.cbAcross = static_cast<uint32_t>(ceilShift(band.x1, cbwExp) - band.cbFirstX);
                band.cbDown = static_cast<uint32_t>(ceilShift(band.y1, cbhExp) - band.cbFirstY);
            }
            int64_t nCb = int64_t(band.cbAcross) * band.cbDown;
            image.codeBlocksMade += nCb;
            if (image.codeBlocksMade > jpxMaxCodeBlocks) {
                error(errSyntaxError, getPos(), "Error in JPX stream");
                return false;
            }
            band.codeBlocks.resize(static_cast<size_t>(nCb));
            for (uint32_t j = 0; j < band.cbDown; ++j) {
                for (uint32_t i = 0; i < band.cbAcross; ++i) {
                    JPXCodeBlock& cb = band.codeBlocks[size_t(j) * band.cbAcross + i];
                    cb.x0 = static_cast<uint32_t>(
                        std::max<uint64_t>(band.x0, uint64_t(band.cbFirstX + i) << cbwExp));
                    cb.y0 = static_cast<uint32_t>(
                        std::max<uint64_t>(band.y0, uint64_t(band.cbFirstY + j) << cbhExp));
                    cb.x1 = static_cast<uint32_t>(
                        std::min<uint64_t>(band.x1, uint64_t(band.cbFirstX + i + 1) << cbwExp));
                    cb.y1 = static_cast<uint32_t>(
                        std::min<uint64_t>(band.y1, uint64_t(band.cbFirstY + j + 1) << cbhExp));
                }
            }
        }
        res.precincts.resize(static_cast<size_t>(nPrec));
        for (uint32_t pj = 0; pj < res.precDown; ++pj) {
            for (uint32_t pi = 0; pi < res.precAcross; ++pi) {
                JPXPrecinct& prec = res.precincts[size_t(pj) * res.precAcross + pi];
                for (unsigned b = 0; b < nBands; ++b) {
                    JPXSubband& band = res.bands[b];
                    JPXPrecinctBand& pb = prec.bands[b];
                    uint64_t px0 = uint64_t(res.precFirstX + pi) << bandPPx;
                    uint64_t px1 = uint64_t(res.precFirstX + pi + 1) << bandPPx;
                    uint64_t py0 = uint64_t(res.precFirstY + pj) << bandPPy;
                    uint64_t py1 = uint64_t(res.precFirstY + pj + 1) << bandPPy;
                    auto clampIdx = [](uint64_t v, uint32_t first, uint32_t count) {
                        if (v <= first) {
                            return uint32_t(0);
                        }
                        return static_cast<uint32_t>(std::min<uint64_t>(v - first, count));
                    };
                    pb.cbX0 = clampIdx(px0 >> cbwExp, band.cbFirstX, band.cbAcross);
                    pb.cbX1 = clampIdx(ceilShift(px1, cbwExp), band.cbFirstX, band.cbAcross);
                    pb.cbY0 = clampIdx(py0 >> cbhExp, band.cbFirstY, band.cbDown);
                    pb.cbY1 = clampIdx(ceilShift(py1, cbhExp), band.cbFirstY, band.cbDown);
                    if (pb.cbX1 < pb.cbX0) {
                        pb.cbX1 = pb.cbX0;
                    }
                    if (pb.cbY1 < pb.cbY0) {
                        pb.cbY1 = pb.cbY0;
                    }
                    initTagTree(&pb.inclusion, pb.cbX1 - pb.cbX0, pb.cbY1 - pb.cbY0);
                    initTagTree(&pb.zeroBitPlanes, pb.cbX1 - pb.cbX0, pb.cbY1 - pb.cbY0);
                }
            }
        }
    }
    return true;
}

// The tile's precincts in the order its progression visits them; each carries where on the
// reference grid the position-driven orders meet it first.
bool JPXStream::buildPrecinctOrder(JPXTile* tile)
{
    std::vector<JPXPrecinctRef>& list = tile->precinctOrder;
    list.clear();
    for (uint32_t c = 0; c < tile->components.size(); ++c) {
        const JPXTileComp& tc = tile->components[c];
        unsigned nl = tc.params.coding.decompositionLevels;
        for (uint32_t r = 0; r <= nl; ++r) {
            const JPXResLevel& res = tc.resolutions[r];
            unsigned shift = nl - r;
            uint64_t xStep = uint64_t(tc.params.xSeparation) << (res.precinctWidthExp + shift);
            uint64_t yStep = uint64_t(tc.params.ySeparation) << (res.precinctHeightExp + shift);
            for (uint32_t pj = 0; pj < res.precDown; ++pj) {
                for (uint32_t pi = 0; pi < res.precAcross; ++pi) {
                    JPXPrecinctRef ref;
                    ref.component = c;
                    ref.resolution = r;
                    ref.precinct = pj * res.precAcross + pi;
                    bool alignedX = (res.x0 & ((uint32_t(1) << res.precinctWidthExp) - 1)) == 0;
                    bool alignedY = (res.y0 & ((uint32_t(1) << res.precinctHeightExp) - 1)) == 0;
                    ref.refX = (pi == 0 && !alignedX) ? tile->x0 : (res.precFirstX + pi) * xStep;
                    ref.refY = (pj == 0 && !alignedY) ? tile->y0 : (res.precFirstY + pj) * yStep;
                    list.push_back(ref);
                }
            }
        }
    }
    auto byKey = [&](auto key) {
        std::stable_sort(
            list.begin(), list.end(),
            [&](const JPXPrecinctRef& a, const JPXPrecinctRef& b) { return key(a) < key(b); });
    };
    switch (tile->progressionOrder) {
    case 0: // LRCP: layer outermost, then resolution, component, precinct
    case 1: // RLCP
        byKey([](const JPXPrecinctRef& a) { return std::make_tuple(a.resolution, a.component); });
        break;
    case 2: // RPCL
        byKey([](const JPXPrecinctRef& a) {
            return std::make_tuple(a.resolution, a.refY, a.refX, a.component);
        });
        break;
    case 3: // PCRL
        byKey([](const JPXPrecinctRef& a) {
            return std::make_tuple(a.refY, a.refX, a.component, a.resolution);
        });
        break;
    case 4: // CPRL
        byKey([](const JPXPrecinctRef& a) {
            return std::make_tuple(a.component, a.refY, a.refX, a.resolution);
        });
        break;
    default:
        break;
    }
    return true;
}
