// JPXStream: the codestream's main header (SIZ, COD, COC, QCD, QCC and the skipped segments)
// and the codestream-level flow: tile-parts, then the reconstruction of every tile at EOC.
#include "pdf/document/base/Error.h"
#include "pdf/streams/BufStream.h"
#include "pdf/streams/jpx/JPXStream.h"

bool JPXStream::readMarkerHdr(int* segType, unsigned* segLen)
{
    int c;
    do {
        do {
            c = source->getChar();
            if (c == EOF) {
                return false;
            }
        } while (c != 0xFF);
        do {
            c = source->getChar();
            if (c == EOF) {
                return false;
            }
        } while (c == 0xFF);
    } while (c == 0x00);
    *segType = c;
    if ((c >= 0x30 && c <= 0x3F) || c == 0x4F || c == 0x92 || c == 0x93 || c == 0xD9) {
        *segLen = 0;
        return true;
    }
    return readUWord(segLen);
}

bool JPXStream::skipSegment(unsigned segLen, const char* msg)
{
    if (segLen > 2 && !skipBytes(segLen - 2)) {
        if (msg) {
            error(errSyntaxError, getPos(), msg);
        }
        return false;
    }
    return true;
}

bool JPXStream::readSIZ(unsigned segLen)
{
    (void)segLen;
    const char* msg = "Error in JPX SIZ marker segment";
    if (image.haveSIZ) {
        error(errSyntaxError, getPos(), "Duplicate SIZ marker segment in JPX stream");
        return false;
    }
    unsigned rsiz, csiz;
    if (!readUWord(&rsiz) || !readULong(&image.xSize) || !readULong(&image.ySize) ||
        !readULong(&image.xOffset) || !readULong(&image.yOffset) || !readULong(&image.xTileSize) ||
        !readULong(&image.yTileSize) || !readULong(&image.xTileOffset) ||
        !readULong(&image.yTileOffset) || !readUWord(&csiz)) {
        error(errSyntaxError, getPos(), msg);
        return false;
    }
    if (haveImageHeader && csiz != componentCount) {
        error(errSyntaxError, getPos(), "Different number of components in JPX SIZ marker segment");
        return false;
    }
    const Image& im = image;
    if (im.xSize == 0 || im.ySize == 0 || im.xOffset >= im.xSize || im.yOffset >= im.ySize ||
        im.xTileSize == 0 || im.yTileSize == 0 || im.xTileOffset > im.xOffset ||
        im.yTileOffset > im.yOffset ||
        uint64_t(im.xOffset) >= uint64_t(im.xTileOffset) + im.xTileSize ||
        uint64_t(im.yOffset) >= uint64_t(im.yTileOffset) + im.yTileSize || csiz == 0 ||
        csiz > 16384) {
        error(errSyntaxError, getPos(), msg);
        return false;
    }
    uint64_t across = (uint64_t(im.xSize) - im.xTileOffset + im.xTileSize - 1) / im.xTileSize;
    uint64_t down = (uint64_t(im.ySize) - im.yTileOffset + im.yTileSize - 1) / im.yTileSize;
    if (across == 0 || down == 0 || across * down > uint64_t(jpxMaxTiles) ||
        int64_t(across * down) * csiz > jpxMaxTileComps) {
        error(errSyntaxError, getPos(), "Bad tile count in JPX SIZ marker segment");
        return false;
    }
    image.tilesAcross = static_cast<uint32_t>(across);
    image.tilesDown = static_cast<uint32_t>(down);
    image.componentCount = csiz;
    image.comps.assign(csiz, JPXCompParams());
    int64_t total = 0;
    for (unsigned c = 0; c < csiz; ++c) {
        unsigned ssiz, xr, yr;
        if (!readUByte(&ssiz) || !readUByte(&xr) || !readUByte(&yr) || xr == 0 || yr == 0) {
            error(errSyntaxError, getPos(), msg);
            return false;
        }
        JPXCompParams& cp = image.comps[c];
        cp.isSigned = (ssiz & 0x80) != 0;
        cp.precision = (ssiz & 0x7F) + 1;
        // Samples wider than 24 bits do not fit the output packing or the transforms.
        if (cp.precision > 24) {
            error(errSyntaxError, getPos(), msg);
            return false;
        }
        cp.xSeparation = xr;
        cp.ySeparation = yr;
        for (unsigned r = 0; r <= jpxMaxLevels; ++r) {
            cp.coding.precinctSizes[r] = 0xFF;
        }
        int64_t w = (int64_t(im.xSize) + xr - 1) / xr - (int64_t(im.xOffset) + xr - 1) / xr;
        int64_t h = (int64_t(im.ySize) + yr - 1) / yr - (int64_t(im.yOffset) + yr - 1) / yr;
        total += w * h;
        if (total > jpxMaxSamples) {
            error(errSyntaxError, getPos(), msg);
            return false;
        }
    }
    image.tiles.assign(static_cast<size_t>(across * down), JPXTile());
    image.haveSIZ = true;
    mainCOC.assign(csiz, 0);
    mainQCC.assign(csiz, 0);
    return true;
}

// SPcod / SPcoc and the precinct sizes, into cp (its coding style bits already set).
bool JPXStream::readCodingParams(JPXCodingParams* cp, bool precincts, const char* msg)
{
    unsigned levels, cbw, cbh, style, wavelet;
    if (!readUByte(&levels) || !readUByte(&cbw) || !readUByte(&cbh) || !readUByte(&style) ||
        !readUByte(&wavelet)) {
        error(errSyntaxError, getPos(), msg);
        return false;
    }
    // The code-block may hold at most 4096 coefficients (width and height exponents add up to
    // at most 12).
    if (levels > jpxMaxLevels || cbw > 8 || cbh > 8 || cbw + cbh > 8) {
        error(errSyntaxError, getPos(), msg);
        return false;
    }
    cp->decompositionLevels = levels;
    cp->codeBlockWidthExp = cbw + 2;
    cp->codeBlockHeightExp = cbh + 2;
    cp->codeBlockStyle = style;
    cp->wavelet = wavelet;
    for (unsigned r = 0; r <= levels; ++r) {
        unsigned p = 0xFF;
        if (precincts) {
            if (!readUByte(&p)) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
            // Above the lowest resolution a precinct exponent of 0 would leave the sub-bands
            // with half a sample per precinct.
            if (r > 0 && ((p & 0x0F) == 0 || (p >> 4) == 0)) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
        }
        cp->precinctSizes[r] = static_cast<unsigned char>(p);
    }
    return true;
}

bool JPXStream::readQuantParams(JPXQuantParams* qp, unsigned dataLen, const char* msg)
{
    unsigned sq;
    if (dataLen < 1 || !readUByte(&sq)) {
        error(errSyntaxError, getPos(), msg);
        return false;
    }
    unsigned style = sq & 0x1F;
    qp->quantStyle = sq;
    qp->quantSteps.clear();
    if (style == 0) {
        if (dataLen < 2) {
            error(errSyntaxError, getPos(), msg);
            return false;
        }
        for (unsigned i = 1; i < dataLen; ++i) {
            unsigned v;
            if (!readUByte(&v)) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
            qp->quantSteps.push_back(v);
        }
    } else if (style == 1 || style == 2) {
        if (dataLen < 3) {
            error(errSyntaxError, getPos(), msg);
            return false;
        }
        unsigned n = style == 1 ? 1 : (dataLen - 1) / 2;
        for (unsigned i = 0; i < n; ++i) {
            unsigned v;
            if (!readUWord(&v)) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
            qp->quantSteps.push_back(v);
        }
        if (!skipBytes(dataLen - 1 - 2 * n)) {
            error(errSyntaxError, getPos(), msg);
            return false;
        }
    } else {
        error(errSyntaxError, getPos(), msg);
        return false;
    }
    return true;
}

bool JPXStream::readComponentIndex(unsigned* comp, unsigned* indexLen)
{
    if (image.componentCount > 256) {
        *indexLen = 2;
        return readUWord(comp);
    }
    *indexLen = 1;
    return readUByte(comp);
}

bool JPXStream::readCodestream(uint32_t)
{
    int segType;
    unsigned segLen;
    if (!readMarkerHdr(&segType, &segLen)) {
        error(errSyntaxError, getPos(), "Error in JPX codestream");
        return false;
    }
    while (true) {
        switch (segType) {
        case 0x4F: // SOC
            break;
        case 0x51: // SIZ
            if (!readSIZ(segLen)) {
                return false;
            }
            break;
        case 0x52: { // COD
            const char* msg = "Error in JPX COD marker segment";
            if (!image.haveSIZ) {
                error(errSyntaxError, getPos(), "JPX COD marker segment before SIZ segment");
                return false;
            }
            unsigned scod, prog, layers, mct;
            JPXCodingParams cp;
            if (!readUByte(&scod) || !readUByte(&prog) || !readUWord(&layers) || !readUByte(&mct)) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
            cp.codingStyle = scod;
            if (!readCodingParams(&cp, (scod & 1) != 0, msg) || layers == 0) {
                if (layers == 0) {
                    error(errSyntaxError, getPos(), msg);
                }
                return false;
            }
            image.progressionOrder = prog;
            image.layerCount = layers;
            image.multiComponentTransform = mct;
            for (unsigned c = 0; c < image.componentCount; ++c) {
                if (!mainCOC[c]) {
                    image.comps[c].coding = cp;
                }
            }
            image.haveCOD = true;
            break;
        }
        case 0x53: { // COC
            const char* msg = "Error in JPX COC marker segment";
            if (!image.haveCOD) {
                error(errSyntaxError, getPos(), "JPX COC marker segment before COD segment");
                return false;
            }
            unsigned comp, idxLen, scoc;
            if (!readComponentIndex(&comp, &idxLen) || comp >= image.componentCount ||
                !readUByte(&scoc)) {
                error(errSyntaxError, getPos(), msg);
                return false;
            }
            JPXCodingParams cp = image.comps[comp].coding;
            cp.codingStyle = (cp.codingStyle & ~1u) | (scoc & 1);
            if (!readCodingParams(&cp, (scoc & 1) != 0, msg)) {
                return false;
            }
            image.comps[comp].coding = cp;
            mainCOC[comp] = 1;
            break;
        }
        case 0x5C: { // QCD
            const char* msg = "Error in JPX QCD marker segment";
            if (!image.haveSIZ) {
                error(errSyntaxError, getPos(), "JPX QCD marker segment before SIZ segment");
                return false;
            }
            JPXQuantParams qp;
            if (segLen < 3 || !readQuantParams(&qp, segLen - 2, msg)) {
                if (segLen < 3) {
                    error(errSyntaxError, getPos(), msg);
                }
                return false;
            }
            for (unsigned c = 0; c < image.componentCount; ++c) {
                if (!mainQCC[c]) {
                    image.comps[c].quant = qp;
                }
            }
            image.haveQCD = true;
            break;
        }
        case 0x5D: { // QCC
            const char* msg = "Error in JPX QCC marker segment";
            if (!image.haveQCD) {
                error(errSyntaxError, getPos(), "JPX QCC marker segment before QCD segment");
                return false;
            }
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
            image.comps[comp].quant = qp;
            mainQCC[comp] = 1;
            break;
        }
        case 0x5E:
            error(errUnimplemented, -1, "got a JPX RGN segment");
            if (!skipSegment(segLen, "Error in JPX RGN marker segment")) {
                return false;
            }
            break;
        case 0x5F:
            error(errUnimplemented, -1, "got a JPX POC segment");
            if (!skipSegment(segLen, "Error in JPX POC marker segment")) {
                return false;
            }
            break;
        case 0x60:
            error(errUnimplemented, -1, "Got a JPX PPM segment");
            if (!skipSegment(segLen, "Error in JPX PPM marker segment")) {
                return false;
            }
            break;
        case 0x55:
            if (!skipSegment(segLen, "Error in JPX TLM marker segment")) {
                return false;
            }
            break;
        case 0x57:
            if (!skipSegment(segLen, "Error in JPX PLM marker segment")) {
                return false;
            }
            break;
        case 0x63:
            if (!skipSegment(segLen, "Error in JPX CRG marker segment")) {
                return false;
            }
            break;
        case 0x64:
            if (!skipSegment(segLen, "Error in JPX COM marker segment")) {
                return false;
            }
            break;
        case 0x90: // SOT
            if (!image.haveSIZ) {
                error(errSyntaxError, getPos(), "Missing SIZ marker segment in JPX stream");
                return false;
            }
            if (!image.haveCOD) {
                error(errSyntaxError, getPos(), "Missing COD marker segment in JPX stream");
                return false;
            }
            if (!image.haveQCD) {
                error(errSyntaxError, getPos(), "Missing QCD marker segment in JPX stream");
                return false;
            }
            for (JPXTile& t : image.tiles) {
                t.progressionOrder = image.progressionOrder;
                t.layerCount = image.layerCount;
                t.multiComponentTransform = image.multiComponentTransform;
                t.components.assign(image.componentCount, JPXTileComp());
                for (unsigned c = 0; c < image.componentCount; ++c) {
                    t.components[c].params = image.comps[c];
                }
            }
            return finishCodestream();
        default:
            error(errSyntaxError, getPos(), "Unknown marker segment {0:02x} in JPX stream",
                  segType);
            skipSegment(segLen, nullptr);
            break;
        }
        if (!readMarkerHdr(&segType, &segLen)) {
            error(errSyntaxError, getPos(), "Error in JPX codestream");
            return false;
        }
    }
}

// After the first SOT marker: every tile-part, EOC, then the reconstruction.
bool JPXStream::finishCodestream()
{
    while (true) {
        if (!readTilePart()) {
            return false;
        }
        int segType;
        unsigned segLen;
        if (!readMarkerHdr(&segType, &segLen)) {
            error(errSyntaxError, getPos(), "Error in JPX codestream");
            return false;
        }
        if (segType == 0x90) {
            continue;
        }
        if (segType != 0xD9) {
            error(errSyntaxError, getPos(), "Missing EOC marker in JPX codestream");
            return false;
        }
        break;
    }
    for (JPXTile& tile : image.tiles) {
        if (!tile.initialised) {
            error(errSyntaxError, getPos(), "Uninitialized tile in JPX codestream");
            return false;
        }
    }
    for (JPXTile& tile : image.tiles) {
        for (JPXTileComp& tc : tile.components) {
            decodeCodeBlocks(&tc);
            inverseTransform(&tc);
            // The coding structures are done with; only the samples are kept.
            tc.resolutions.clear();
            tc.resolutions.shrink_to_fit();
        }
        if (!inverseMultiCompAndDC(&tile)) {
            return false;
        }
        tile.precinctOrder.clear();
        tile.precinctOrder.shrink_to_fit();
    }
    return true;
}
