// JPXStream: the JP2/JPX box layer (image header, colour specifications, palette, component
// mapping, channel definitions) around the codestream.
#include "pdf/document/base/Error.h"
#include "pdf/streams/BufStream.h"
#include "pdf/streams/jpx/JPXStream.h"

namespace {

bool acceptedEnumCS(uint32_t cs)
{
    switch (cs) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 9:
    case 11:
    case 12:
    case 13:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
        return true;
    default:
        return false;
    }
}

} // namespace

bool JPXStream::readBoxHdr(uint32_t* boxType, uint64_t* boxLen, uint32_t* dataLen)
{
    uint32_t len, type;
    if (!readULong(&len) || !readULong(&type)) {
        return false;
    }
    *boxType = type;
    if (len == 1) {
        uint32_t hi, lo;
        if (!readULong(&hi) || !readULong(&lo)) {
            return false;
        }
        if (hi != 0) {
            error(errSyntaxError, getPos(), "JPX stream contains a box larger than 2^32 bytes");
            return false;
        }
        if (lo < 16) {
            error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
            return false;
        }
        *boxLen = lo;
        *dataLen = lo - 16;
    } else if (len == 0) {
        *boxLen = 0;
        *dataLen = 0;
    } else {
        // A box shorter than its own header cannot be walked over.
        if (len < 8) {
            error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
            return false;
        }
        *boxLen = len;
        *dataLen = len - 8;
    }
    return true;
}

bool JPXStream::readBoxes()
{
    if (source->lookChar() == 0xFF) {
        error(errSyntaxWarning, getPos(), "Naked JPEG 2000 codestream, missing JP2/JPX wrapper");
        if (!readCodestream(0)) {
            return false;
        }
        componentCount = image.componentCount;
        bitsPerComponent.clear();
        for (const JPXCompParams& cp : image.comps) {
            bitsPerComponent.push_back(cp.precision);
        }
        width = image.xSize - image.xOffset;
        height = image.ySize - image.yOffset;
        haveImageHeader = true;
        return true;
    }
    bool haveCodestream = false;
    uint32_t boxType, dataLen;
    uint64_t boxLen;
    while (readBoxHdr(&boxType, &boxLen, &dataLen)) {
        switch (boxType) {
        case 0x6A703268: // jp2h: a superbox, its contents are the next boxes
            break;
        case 0x69686472: { // ihdr
            uint32_t h, w;
            unsigned nc, bpc, compression, unkC, ipr;
            if (dataLen < 14 || !readULong(&h) || !readULong(&w) || !readUWord(&nc) ||
                !readUByte(&bpc) || !readUByte(&compression) || !readUByte(&unkC) ||
                !readUByte(&ipr) || !skipBytes(dataLen - 14)) {
                error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
                return false;
            }
            if (compression != 7) {
                error(errSyntaxError, getPos(), "Unknown compression type in JPX stream");
                return false;
            }
            height = h;
            width = w;
            componentCount = nc;
            bitsPerComponent.assign(nc, bpc);
            haveImageHeader = true;
            break;
        }
        case 0x62706363: // bpcc
            if (!haveImageHeader) {
                error(errSyntaxError, getPos(),
                      "Found bits per component box before image header box in JPX stream");
                return false;
            }
            if (dataLen != componentCount) {
                error(errSyntaxError, getPos(), "Invalid bits per component box in JPX stream");
                return false;
            }
            for (unsigned i = 0; i < componentCount; ++i) {
                unsigned b;
                if (!readUByte(&b)) {
                    error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
                    return false;
                }
                bitsPerComponent[i] = b;
            }
            break;
        case 0x636F6C72: // colr
            if (!readColorSpecBox(dataLen)) {
                return false;
            }
            break;
        case 0x70636C72: // pclr
            if (!readPaletteBox(dataLen)) {
                return false;
            }
            break;
        case 0x636D6170: { // cmap
            componentMap.clear();
            for (uint32_t i = 0; i < dataLen / 4; ++i) {
                unsigned cmp, mtyp, pcol;
                if (!readUWord(&cmp) || !readUByte(&mtyp) || !readUByte(&pcol)) {
                    error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
                    return false;
                }
                componentMap.push_back({cmp, mtyp, pcol});
            }
            if (!skipBytes(dataLen % 4)) {
                error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
                return false;
            }
            haveComponentMap = true;
            break;
        }
        case 0x63646566: { // cdef
            unsigned n;
            if (dataLen < 2 || !readUWord(&n) || uint64_t(n) * 6 > dataLen - 2) {
                error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
                return false;
            }
            channelDef.clear();
            for (unsigned i = 0; i < n; ++i) {
                unsigned cn, typ, asoc;
                if (!readUWord(&cn) || !readUWord(&typ) || !readUWord(&asoc)) {
                    error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
                    return false;
                }
                channelDef.push_back({cn, typ, asoc});
            }
            if (!skipBytes(dataLen - 2 - uint64_t(n) * 6)) {
                error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
                return false;
            }
            haveChannelDef = true;
            break;
        }
        case 0x6A703263: // jp2c
            if (!haveImageHeader) {
                error(errSyntaxError, getPos(), "JPX stream is missing the image header box");
            }
            if (!haveColourSpec) {
                error(errSyntaxError, getPos(), "JPX stream has no supported color spec");
            }
            if (!readCodestream(dataLen)) {
                return false;
            }
            haveCodestream = true;
            if (boxLen == 0) {
                return true;
            }
            break;
        default:
            if (boxLen == 0) {
                return haveCodestream;
            }
            if (!skipBytes(dataLen)) {
                error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
                return false;
            }
            break;
        }
    }
    if (!haveCodestream) {
        // Nothing to show: the stream stays empty.
        error(errSyntaxError, getPos(), "Error in JPX codestream");
        return false;
    }
    return true;
}

bool JPXStream::readColorSpecBox(uint32_t dataLen)
{
    unsigned meth, approx;
    int prec;
    if (dataLen < 3 || !readUByte(&meth) || !readByte(&prec) || !readUByte(&approx)) {
        error(errSyntaxError, getPos(), "Error in JPX color spec");
        return false;
    }
    if (meth != 1) {
        // ICC profiles, vendor colour and unknown methods: accepted, nothing stored.
        if (!skipBytes(dataLen - 3)) {
            error(errSyntaxError, getPos(), "Error in JPX color spec");
            return false;
        }
        return true;
    }
    JPXColourSpec found;
    found.method = meth;
    found.precedence = prec;
    if (dataLen < 7 || !readULong(&found.enumCS)) {
        error(errSyntaxError, getPos(), "Error in JPX color spec");
        return false;
    }
    if (found.enumCS == 14) {
        if (dataLen == 7) {
            const uint32_t defaults[7] = {100, 0, 255, 128, 255, 96, 0x00443530};
            for (int i = 0; i < 7; ++i) {
                found.lab[i] = defaults[i];
            }
        } else if (dataLen == 35) {
            for (int i = 0; i < 7; ++i) {
                if (!readULong(&found.lab[i])) {
                    error(errSyntaxError, getPos(), "Error in JPX color spec");
                    return false;
                }
            }
        } else {
            error(errSyntaxError, getPos(), "Error in JPX color spec");
            return false;
        }
    } else if (!acceptedEnumCS(found.enumCS)) {
        error(errSyntaxError, getPos(), "Error in JPX color spec");
        return false;
    } else if (!skipBytes(dataLen - 7)) {
        error(errSyntaxError, getPos(), "Error in JPX color spec");
        return false;
    }
    if (!haveColourSpec || found.precedence > colourSpec.precedence) {
        colourSpec = found;
        haveColourSpec = true;
    }
    return true;
}

bool JPXStream::readPaletteBox(uint32_t dataLen)
{
    unsigned ne, npc;
    if (dataLen < 3 || !readUWord(&ne) || !readUByte(&npc)) {
        error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
        return false;
    }
    JPXPalette pal;
    pal.entryCount = ne;
    pal.columnCount = npc;
    uint64_t need = 3 + uint64_t(npc);
    for (unsigned i = 0; i < npc; ++i) {
        unsigned d;
        if (!readUByte(&d)) {
            error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
            return false;
        }
        // Depths above 32 bits cannot be held; the palette is refused.
        if ((d & 0x7F) >= 32) {
            error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
            return false;
        }
        pal.depth.push_back(static_cast<unsigned char>(d));
        need += uint64_t(ne) * (((d & 0x7F) + 1 + 7) / 8);
    }
    // The entries must lie inside the box: the table is never larger than the data.
    if (need > dataLen) {
        error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
        return false;
    }
    pal.entries.resize(size_t(ne) * npc);
    for (unsigned e = 0; e < ne; ++e) {
        for (unsigned c = 0; c < npc; ++c) {
            unsigned d = pal.depth[c];
            int v;
            if (!readNBytes(static_cast<int>(((d & 0x7F) + 1 + 7) / 8), (d & 0x80) != 0, &v)) {
                error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
                return false;
            }
            pal.entries[size_t(e) * npc + c] = v;
        }
    }
    if (!skipBytes(dataLen - need)) {
        error(errSyntaxError, getPos(), "Unexpected EOF in JPX stream");
        return false;
    }
    palette = pal;
    havePalette = true;
    return true;
}
