// JPXStream: the stream object, the output of the decoded image, the header-only parameter
// query and the byte-reading primitives.
#include "pdf/streams/jpx/JPXStream.h"

#include <algorithm>
#include <new>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/BufStream.h"

JPXStream::JPXStream(Stream* strA) : FilterStream(new BufStream(strA, 3))
{
    source = static_cast<BufStream*>(str);
    componentCount = 0;
    width = height = 0;
    haveImageHeader = false;
    haveColourSpec = false;
    havePalette = false;
    haveComponentMap = false;
    haveChannelDef = false;
    bitBuffer = 0;
    bitCount = 0;
    afterFF = false;
    bytesLeft = 0;
    bitReaderFailed = false;
    rowPos = 0;
    outY = 0;
    decoded = false;
}

JPXStream::~JPXStream()
{
    freeImage();
    delete source;
}

void JPXStream::freeImage()
{
    image = Image();
    mainCOC.clear();
    mainQCC.clear();
    bitsPerComponent.clear();
    componentMap.clear();
    channelDef.clear();
    palette = JPXPalette();
    outChannels.clear();
    outPrecision.clear();
    rowBuf.clear();
    rowBuf.shrink_to_fit();
    componentCount = 0;
    width = height = 0;
    haveImageHeader = haveColourSpec = havePalette = haveComponentMap = haveChannelDef = false;
    colourSpec = JPXColourSpec();
    decoded = false;
}

void JPXStream::reset()
{
    freeImage();
    source->reset();
    bool ok = false;
    try {
        ok = readBoxes() && setUpOutput();
    } catch (std::bad_alloc&) {
        error(errSyntaxError, -1, "Out of memory in JPX stream");
        ok = false;
    } catch (GMemException&) {
        error(errSyntaxError, -1, "Out of memory in JPX stream");
        ok = false;
    }
    // The tiles are no longer needed once the output holds its channels' parameters; the
    // samples are kept, so only the failure path frees everything.
    if (!ok) {
        freeImage();
    }
    decoded = ok;
    outY = image.yOffset;
    rowPos = 0;
    rowBuf.clear();
}

void JPXStream::close()
{
    freeImage();
    FilterStream::close();
}

GString* JPXStream::getPSFilter(int, const char*)
{
    return nullptr;
}

bool JPXStream::isBinary(bool)
{
    return str->isBinary(true);
}

// The output channels: every codestream component, or with a palette and component map the
// mapped channels (a palette column through its palette, or a component directly).
bool JPXStream::setUpOutput()
{
    unsigned nComps = image.componentCount;
    if (havePalette && haveComponentMap && !componentMap.empty()) {
        for (const JPXChannelMap& m : componentMap) {
            if (m.component >= nComps) {
                error(errSyntaxError, getPos(), "Invalid component map in JPX stream");
                return false;
            }
            if (m.mappingType == 1) {
                if (m.paletteColumn >= palette.columnCount) {
                    error(errSyntaxError, getPos(), "Invalid component map in JPX stream");
                    return false;
                }
                outChannels.push_back({m.component, static_cast<int>(m.paletteColumn)});
                outPrecision.push_back((palette.depth[m.paletteColumn] & 0x7F) + 1u);
            } else {
                outChannels.push_back({m.component, -1});
                outPrecision.push_back(image.comps[m.component].precision);
            }
        }
    } else {
        for (unsigned c = 0; c < nComps; ++c) {
            outChannels.push_back({c, -1});
            outPrecision.push_back(image.comps[c].precision);
        }
    }
    int64_t w = int64_t(image.xSize) - image.xOffset;
    int64_t h = int64_t(image.ySize) - image.yOffset;
    if (w <= 0 || h <= 0 || w * h * static_cast<int64_t>(outChannels.size()) > jpxMaxSamples) {
        error(errSyntaxError, getPos(), "Error in JPX SIZ marker segment");
        return false;
    }
    int64_t bits = 0;
    for (unsigned p : outPrecision) {
        bits += p;
    }
    rowBuf.reserve(static_cast<size_t>((bits * w + 7) / 8));
    return true;
}

// Packs output row outY into rowBuf, tile by tile across the row.
bool JPXStream::fillRow()
{
    if (!decoded || outY >= image.ySize) {
        return false;
    }
    rowBuf.clear();
    rowPos = 0;
    uint32_t y = outY++;
    uint32_t ty = (y - image.yTileOffset) / image.yTileSize;
    uint64_t acc = 0;
    int accBits = 0;
    size_t nChannels = outChannels.size();
    bool plainBytes = true;
    for (size_t ch = 0; ch < nChannels; ++ch) {
        plainBytes = plainBytes && outPrecision[ch] == 8 && outChannels[ch].paletteColumn < 0;
    }
    // Per channel: the tile-component's row and, for sub-sampled ones, its bounds.
    struct RowSource {
        const int32_t* row;
        uint32_t x0, x1, sep;
    };
    std::vector<RowSource> rows(nChannels);
    uint32_t x = image.xOffset;
    while (x < image.xSize) {
        uint32_t tx = (x - image.xTileOffset) / image.xTileSize;
        uint64_t tileEnd = uint64_t(image.xTileOffset) + uint64_t(tx + 1) * image.xTileSize;
        uint32_t xEnd = static_cast<uint32_t>(std::min<uint64_t>(tileEnd, image.xSize));
        const JPXTile& tile = image.tiles[static_cast<size_t>(ty) * image.tilesAcross + tx];
        bool direct = plainBytes;
        for (size_t ch = 0; ch < nChannels; ++ch) {
            const JPXTileComp& tc = tile.components[outChannels[ch].component];
            RowSource& rs = rows[ch];
            rs.row = nullptr;
            rs.sep = tc.params.xSeparation;
            rs.x0 = tc.x0;
            rs.x1 = tc.x1;
            if (tc.x1 > tc.x0 && tc.y1 > tc.y0) {
                // The component sample whose cell holds (x, y), kept inside the tile-component.
                uint32_t cy = y / tc.params.ySeparation;
                cy = cy < tc.y0 ? tc.y0 : cy >= tc.y1 ? tc.y1 - 1 : cy;
                rs.row = tc.samples.data() + static_cast<size_t>(cy - tc.y0) * (tc.x1 - tc.x0);
            }
            direct = direct && rs.row && rs.sep == 1;
        }
        if (direct && accBits == 0) {
            for (; x < xEnd; ++x) {
                for (size_t ch = 0; ch < nChannels; ++ch) {
                    rowBuf.push_back(static_cast<unsigned char>(rows[ch].row[x - rows[ch].x0]));
                }
            }
            continue;
        }
        for (; x < xEnd; ++x) {
            for (size_t ch = 0; ch < nChannels; ++ch) {
                const RowSource& rs = rows[ch];
                int32_t v = 0;
                if (rs.row) {
                    uint32_t cx = x / rs.sep;
                    cx = cx < rs.x0 ? rs.x0 : cx >= rs.x1 ? rs.x1 - 1 : cx;
                    v = rs.row[cx - rs.x0];
                }
                int col = outChannels[ch].paletteColumn;
                if (col >= 0) {
                    int64_t idx = v < 0 ? 0 : v;
                    if (idx >= palette.entryCount) {
                        idx = palette.entryCount ? palette.entryCount - 1 : 0;
                    }
                    v = palette.entryCount
                            ? palette.entries[static_cast<size_t>(idx) * palette.columnCount +
                                              static_cast<unsigned>(col)]
                            : 0;
                }
                unsigned prec = outPrecision[ch];
                acc = (acc << prec) | (static_cast<uint32_t>(v) & ((uint64_t(1) << prec) - 1));
                accBits += static_cast<int>(prec);
                while (accBits >= 8) {
                    accBits -= 8;
                    rowBuf.push_back(static_cast<unsigned char>(acc >> accBits));
                }
            }
        }
    }
    if (accBits > 0) {
        rowBuf.push_back(static_cast<unsigned char>(acc << (8 - accBits)));
    }
    return true;
}

int JPXStream::getChar()
{
    if (rowPos >= rowBuf.size() && !fillRow()) {
        return EOF;
    }
    return rowBuf[rowPos++];
}

int JPXStream::lookChar()
{
    if (rowPos >= rowBuf.size() && !fillRow()) {
        return EOF;
    }
    return rowBuf[rowPos];
}

int JPXStream::getBlock(char* blk, int size)
{
    int n = 0;
    while (n < size) {
        if (rowPos >= rowBuf.size() && !fillRow()) {
            break;
        }
        size_t m = rowBuf.size() - rowPos;
        if (m > static_cast<size_t>(size - n)) {
            m = static_cast<size_t>(size - n);
        }
        std::memcpy(blk + n, rowBuf.data() + rowPos, m);
        rowPos += m;
        n += static_cast<int>(m);
    }
    return n;
}

void JPXStream::getImageParams(int* bitsPerComponentA, StreamColorSpaceMode* csMode)
{
    source->reset();
    int bpc = -1;
    int mode = -1;
    int modePrec = 0;
    int paletteBpc = -1;
    int paletteChannels = -1;
    int c = source->lookChar();
    if (c == 0xFF) {
        getImageParams2(&bpc, &mode);
        if (bpc > 0) {
            *bitsPerComponentA = bpc;
        }
        if (mode >= 0) {
            *csMode = static_cast<StreamColorSpaceMode>(mode);
        }
        source->close();
        return;
    }
    uint32_t boxType, dataLen;
    uint64_t boxLen;
    bool toCodestream = false;
    while (readBoxHdr(&boxType, &boxLen, &dataLen)) {
        if (boxType == 0x6A703268) { // jp2h
            continue;
        }
        if (boxType == 0x69686472) { // ihdr
            uint32_t h, w;
            unsigned nc, b;
            if (!readULong(&h) || !readULong(&w) || !readUWord(&nc) || !readUByte(&b) ||
                !skipBytes(dataLen >= 11 ? dataLen - 11 : 0)) {
                break;
            }
            // 255 means the depths vary (bits per component box): the codestream tells.
            if (b != 255) {
                bpc = static_cast<int>((b & 0x7F) + 1);
            }
        } else if (boxType == 0x636F6C72) { // colr
            unsigned meth, approx;
            int prec;
            uint32_t cs;
            if (!readUByte(&meth) || !readByte(&prec) || !readUByte(&approx)) {
                break;
            }
            uint32_t used = 3;
            if (meth == 1 && dataLen >= 7 && readULong(&cs)) {
                used = 7;
                int m = -1;
                if (cs == 0 || cs == 17) {
                    m = streamCSDeviceGray;
                } else if (cs == 12) {
                    m = streamCSDeviceCMYK;
                } else if (cs == 16 || cs == 20 || cs == 21) {
                    m = streamCSDeviceRGB;
                }
                if (m >= 0 && (mode < 0 || prec > modePrec)) {
                    mode = m;
                    modePrec = prec;
                }
            }
            if (dataLen > used && !skipBytes(dataLen - used)) {
                break;
            }
        } else if (boxType == 0x70636C72) { // pclr
            unsigned ne, npc, d;
            if (!readUWord(&ne) || !readUByte(&npc) || (npc > 0 && !readUByte(&d))) {
                break;
            }
            paletteChannels = static_cast<int>(npc);
            paletteBpc = npc > 0 ? static_cast<int>((d & 0x7F) + 1) : -1;
            uint32_t used = npc > 0 ? 4 : 3;
            if (dataLen > used && !skipBytes(dataLen - used)) {
                break;
            }
        } else if (boxType == 0x6A703263) { // jp2c
            toCodestream = true;
            break;
        } else if (boxLen == 0 || !skipBytes(dataLen)) {
            break;
        }
    }
    // A palette image delivers its palette's channels.
    if (paletteBpc > 0) {
        bpc = paletteBpc;
        if (mode < 0 && paletteChannels == 1) {
            mode = streamCSDeviceGray;
        } else if (mode < 0 && paletteChannels == 3) {
            mode = streamCSDeviceRGB;
        } else if (mode < 0 && paletteChannels == 4) {
            mode = streamCSDeviceCMYK;
        }
    }
    if (toCodestream && (bpc < 0 || mode < 0)) {
        int cbpc = -1, cmode = -1;
        getImageParams2(&cbpc, &cmode);
        if (bpc < 0) {
            bpc = cbpc;
        }
        if (mode < 0) {
            mode = cmode;
        }
    }
    if (bpc > 0) {
        *bitsPerComponentA = bpc;
    }
    if (mode >= 0) {
        *csMode = static_cast<StreamColorSpaceMode>(mode);
    }
    source->close();
}

// The SIZ segment's answers: -1 stays where it gives none.
void JPXStream::getImageParams2(int* bitsPerComponentA, int* csMode)
{
    int segType;
    unsigned segLen;
    while (readMarkerHdr(&segType, &segLen)) {
        if (segType == 0x51) {
            unsigned rsiz, csiz, ssiz;
            uint32_t v;
            if (!readUWord(&rsiz)) {
                return;
            }
            for (int i = 0; i < 8; ++i) {
                if (!readULong(&v)) {
                    return;
                }
            }
            if (!readUWord(&csiz) || !readUByte(&ssiz)) {
                return;
            }
            if (csiz == 1) {
                *csMode = streamCSDeviceGray;
            } else if (csiz == 3) {
                *csMode = streamCSDeviceRGB;
            } else if (csiz == 4) {
                *csMode = streamCSDeviceCMYK;
            }
            *bitsPerComponentA = static_cast<int>((ssiz & 0x7F) + 1);
            return;
        }
        if (segLen > 2 && !skipBytes(segLen - 2)) {
            return;
        }
    }
}

bool JPXStream::readULong(uint32_t* x)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        int c = source->getChar();
        if (c == EOF) {
            return false;
        }
        v = (v << 8) | static_cast<uint32_t>(c);
    }
    *x = v;
    return true;
}

bool JPXStream::readUWord(unsigned* x)
{
    int c0 = source->getChar();
    int c1 = source->getChar();
    if (c0 == EOF || c1 == EOF) {
        return false;
    }
    *x = static_cast<unsigned>((c0 << 8) | c1);
    return true;
}

bool JPXStream::readUByte(unsigned* x)
{
    int c = source->getChar();
    if (c == EOF) {
        return false;
    }
    *x = static_cast<unsigned>(c);
    return true;
}

bool JPXStream::readByte(int* x)
{
    int c = source->getChar();
    if (c == EOF) {
        return false;
    }
    *x = c >= 0x80 ? c - 0x100 : c;
    return true;
}

bool JPXStream::readNBytes(int n, bool isSigned, int* x)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        int c = source->getChar();
        if (c == EOF) {
            return false;
        }
        v = (v << 8) | static_cast<uint32_t>(c);
    }
    if (isSigned && n > 0 && n < 4 && (v & (uint32_t(1) << (8 * n - 1)))) {
        v |= ~uint32_t(0) << (8 * n);
    }
    *x = static_cast<int>(v);
    return true;
}

bool JPXStream::skipBytes(uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i) {
        if (source->getChar() == EOF) {
            return false;
        }
    }
    return true;
}
