// JPXStream: the packets of a tile-part (progression orders, packet headers with their tag
// trees, pass counts and segment lengths) and the packet-header bit reader.
#include <climits>

#include "pdf/document/base/Error.h"
#include "pdf/streams/BufStream.h"
#include "pdf/streams/jpx/JPXStream.h"

namespace {

// Zero bit-planes beyond this cannot belong to any band.
constexpr int maxTagValue = 255;

// Passes the segment starting at firstPass may hold: one per pass with termination on each
// pass; with the arithmetic-coding bypass the first ten passes, then raw significance and
// refinement pairs and single arithmetic-coded cleanups; otherwise all of them.
unsigned segmentCapacity(unsigned style, unsigned firstPass)
{
    if (style & 4) {
        return 1;
    }
    if (style & 1) {
        if (firstPass < 10) {
            return 10 - firstPass;
        }
        return (firstPass - 1) % 3 == 0 ? 2 : 1;
    }
    return UINT_MAX;
}

int floorLog2(unsigned n)
{
    int k = 0;
    while (n > 1) {
        n >>= 1;
        ++k;
    }
    return k;
}

} // namespace

void JPXStream::startBitBuf(uint32_t byteCount)
{
    bitBuffer = 0;
    bitCount = 0;
    afterFF = false;
    bytesLeft = byteCount;
}

bool JPXStream::readBits(int n, unsigned* x)
{
    while (bitCount < n) {
        if (bytesLeft == 0) {
            return false;
        }
        int c = source->getChar();
        if (c == EOF) {
            return false;
        }
        --bytesLeft;
        if (afterFF) {
            bitBuffer = (bitBuffer << 7) | static_cast<unsigned>(c & 0x7F);
            bitCount += 7;
        } else {
            bitBuffer = (bitBuffer << 8) | static_cast<unsigned>(c);
            bitCount += 8;
        }
        afterFF = c == 0xFF;
    }
    bitCount -= n;
    *x = static_cast<unsigned>((bitBuffer >> bitCount) & ((uint64_t(1) << n) - 1));
    return true;
}

void JPXStream::skipSOP()
{
    if (bytesLeft >= 6 && source->lookChar(0) == 0xFF && source->lookChar(1) == 0x91) {
        for (int i = 0; i < 6; ++i) {
            source->getChar();
        }
        bytesLeft -= 6;
        bitCount = 0;
        afterFF = false;
    }
}

void JPXStream::skipEPH()
{
    int j = afterFF ? 1 : 0;
    if (bytesLeft >= uint32_t(j + 2) && source->lookChar(j) == 0xFF &&
        source->lookChar(j + 1) == 0x92) {
        for (int i = 0; i < j + 2; ++i) {
            source->getChar();
        }
        bytesLeft -= static_cast<uint32_t>(j + 2);
        bitCount = 0;
        afterFF = false;
    }
}

uint32_t JPXStream::finishBitBuf()
{
    if (afterFF && bytesLeft > 0 && source->getChar() != EOF) {
        --bytesLeft;
    }
    bitCount = 0;
    afterFF = false;
    return bytesLeft;
}

bool JPXStream::readTagTree(JPXTagTree* tree, uint32_t x, uint32_t y, int threshold, int* value)
{
    int low = 0;
    for (size_t lv = tree->levels.size(); lv-- > 0;) {
        const JPXTagTree::Level& level = tree->levels[lv];
        size_t idx = level.offset + size_t(y >> lv) * level.width + (x >> lv);
        int32_t& v = tree->value[idx];
        unsigned char& known = tree->known[idx];
        if (v < low) {
            v = low;
        }
        while (!known && v <= threshold) {
            unsigned bit;
            if (!readBits(1, &bit)) {
                return false;
            }
            if (bit) {
                known = 1;
            } else if (++v > maxTagValue && threshold > maxTagValue) {
                return false;
            }
        }
        low = v;
        if (v > threshold) {
            *value = v;
            return true;
        }
    }
    *value = low;
    return true;
}

bool JPXStream::readTilePartData(unsigned tileIndex, uint32_t tilePartLength,
                                 bool toEndOfCodestream)
{
    JPXTile* tile = &image.tiles[tileIndex];
    uint64_t n = tile->precinctOrder.size();
    uint64_t layers = tile->layerCount;
    uint64_t total = n * layers;
    uint32_t left = toEndOfCodestream ? UINT32_MAX : tilePartLength;
    while (toEndOfCodestream || left > 0) {
        if (toEndOfCodestream) {
            // A tile-part that runs to the end of the codestream ends at EOC.
            int c0 = source->lookChar(0);
            if (c0 == EOF || (c0 == 0xFF && source->lookChar(1) == 0xD9)) {
                return true;
            }
        }
        if (tile->nextPacket >= total) {
            // Every packet of the progression is read: what is left is not ours to decode.
            if (toEndOfCodestream) {
                return true;
            }
            if (!skipBytes(left)) {
                error(errSyntaxError, getPos(), "Error in JPX stream");
                return false;
            }
            return true;
        }
        uint64_t k = tile->nextPacket;
        size_t idx = 0;
        unsigned layer = 0;
        switch (tile->progressionOrder) {
        case 2:
        case 3:
        case 4:
            idx = static_cast<size_t>(k / layers);
            layer = static_cast<unsigned>(k % layers);
            break;
        case 1: {
            // Resolution, then layer, then the resolution's precincts.
            size_t start = 0;
            while (start < n) {
                size_t end = start;
                while (end < n && tile->precinctOrder[end].resolution ==
                                      tile->precinctOrder[start].resolution) {
                    ++end;
                }
                uint64_t count = end - start;
                if (k < count * layers) {
                    layer = static_cast<unsigned>(k / count);
                    idx = start + static_cast<size_t>(k % count);
                    break;
                }
                k -= count * layers;
                start = end;
            }
            break;
        }
        default:
            layer = static_cast<unsigned>(k / n);
            idx = static_cast<size_t>(k % n);
            break;
        }
        startBitBuf(left);
        if (!readPacket(tile, tile->precinctOrder[idx], layer)) {
            error(errSyntaxError, getPos(), "Error in JPX stream");
            return false;
        }
        left = bytesLeft;
        ++tile->nextPacket;
    }
    return true;
}

bool JPXStream::readPacket(JPXTile* tile, const JPXPrecinctRef& ref, unsigned layer)
{
    JPXTileComp& tc = tile->components[ref.component];
    JPXResLevel& res = tc.resolutions[ref.resolution];
    JPXPrecinct& prec = res.precincts[ref.precinct];
    unsigned codingStyle = tc.params.coding.codingStyle;
    unsigned cbStyle = tc.params.coding.codeBlockStyle;
    if (codingStyle & 2) {
        skipSOP();
    }
    unsigned present;
    if (!readBits(1, &present)) {
        return false;
    }
    // The code-blocks this packet carries data for, with their byte counts, in header order.
    struct Contribution {
        JPXCodeBlock* cb;
        uint32_t bytes;
    };
    std::vector<Contribution> contributions;
    if (present) {
        for (size_t b = 0; b < res.bands.size(); ++b) {
            JPXSubband& band = res.bands[b];
            JPXPrecinctBand& pb = prec.bands[b];
            for (uint32_t cy = pb.cbY0; cy < pb.cbY1; ++cy) {
                for (uint32_t cx = pb.cbX0; cx < pb.cbX1; ++cx) {
                    JPXCodeBlock& cb = band.codeBlocks[size_t(cy) * band.cbAcross + cx];
                    if (cb.x0 >= cb.x1 || cb.y0 >= cb.y1) {
                        continue;
                    }
                    bool included;
                    if (cb.seen) {
                        unsigned bit;
                        if (!readBits(1, &bit)) {
                            return false;
                        }
                        included = bit != 0;
                    } else {
                        int v;
                        if (!readTagTree(&pb.inclusion, cx - pb.cbX0, cy - pb.cbY0,
                                         static_cast<int>(layer), &v)) {
                            return false;
                        }
                        included = v <= static_cast<int>(layer);
                    }
                    if (!included) {
                        continue;
                    }
                    if (!cb.seen) {
                        int zbp;
                        if (!readTagTree(&pb.zeroBitPlanes, cx - pb.cbX0, cy - pb.cbY0, INT_MAX - 1,
                                         &zbp)) {
                            return false;
                        }
                        cb.zeroBitPlanes = static_cast<unsigned>(zbp);
                        cb.seen = true;
                    }
                    unsigned bit, passes;
                    if (!readBits(1, &bit)) {
                        return false;
                    }
                    if (!bit) {
                        passes = 1;
                    } else {
                        if (!readBits(1, &bit)) {
                            return false;
                        }
                        if (!bit) {
                            passes = 2;
                        } else {
                            if (!readBits(2, &bit)) {
                                return false;
                            }
                            if (bit < 3) {
                                passes = 3 + bit;
                            } else {
                                if (!readBits(5, &bit)) {
                                    return false;
                                }
                                if (bit < 31) {
                                    passes = 6 + bit;
                                } else {
                                    if (!readBits(7, &bit)) {
                                        return false;
                                    }
                                    passes = 37 + bit;
                                }
                            }
                        }
                    }
                    if (cb.passCount + passes > jpxMaxPasses) {
                        return false;
                    }
                    do {
                        if (!readBits(1, &bit)) {
                            return false;
                        }
                        if (bit && ++cb.lBlock > 32) {
                            return false;
                        }
                    } while (bit);
                    // One length per codeword segment that the new passes touch.
                    uint32_t bytes = 0;
                    unsigned remaining = passes;
                    while (remaining > 0) {
                        unsigned pass = cb.passCount;
                        if (cb.segments.empty() ||
                            cb.segments.back().passes >=
                                segmentCapacity(cbStyle, cb.segments.back().firstPass)) {
                            JPXSegment seg;
                            seg.firstPass = pass;
                            cb.segments.push_back(seg);
                        }
                        JPXSegment& seg = cb.segments.back();
                        unsigned room = segmentCapacity(cbStyle, seg.firstPass) - seg.passes;
                        unsigned take = remaining < room ? remaining : room;
                        int nBits = static_cast<int>(cb.lBlock) + floorLog2(take);
                        unsigned len;
                        if (nBits > 31 || !readBits(nBits, &len)) {
                            return false;
                        }
                        if (uint64_t(bytes) + len > UINT32_MAX ||
                            uint64_t(seg.length) + len > UINT32_MAX) {
                            return false;
                        }
                        seg.length += len;
                        seg.passes += take;
                        cb.passCount += take;
                        bytes += len;
                        remaining -= take;
                    }
                    contributions.push_back({&cb, bytes});
                }
            }
        }
    }
    if (codingStyle & 4) {
        skipEPH();
    }
    finishBitBuf();
    for (const Contribution& c : contributions) {
        if (c.bytes > bytesLeft) {
            return false;
        }
        // Grown as bytes arrive, so a claimed length never allocates more than the data holds.
        for (uint32_t i = 0; i < c.bytes; ++i) {
            int ch = source->getChar();
            if (ch == EOF) {
                return false;
            }
            c.cb->data.push_back(static_cast<unsigned char>(ch));
        }
        bytesLeft -= c.bytes;
    }
    return true;
}
