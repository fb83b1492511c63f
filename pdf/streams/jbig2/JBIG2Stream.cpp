#include "pdf/streams/jbig2/JBIG2Stream.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/jbig2/JArithmeticDecoder.h"
#include "pdf/streams/jbig2/JArithmeticDecoderStats.h"
#include "pdf/streams/jbig2/JBIG2Bitmap.h"
#include "pdf/streams/jbig2/JBIG2CodeTable.h"
#include "pdf/streams/jbig2/JBIG2HuffmanDecoder.h"
#include "pdf/streams/jbig2/JBIG2MMRDecoder.h"

namespace {

// A reader may leave this many bytes of its segment unread before the segment is refused.
constexpr unsigned int maxUnreadSegmentBytes = 65536;
// Decoders may read this far past a segment's data (look-ahead, markers) before their loops stop.
constexpr unsigned int maxOverrunBytes = 1024;
// The arithmetic decoder's allowance is far shorter. A conforming decoder looks only a few
// bytes past the coded data (INITDEC takes two, BYTEIN one ahead and, in T.88 Annex E, feeds
// 1 bits at a marker or the end), but each byte taken there can carry some 2^18 decisions
// (2^15 per bit at the smallest Qe), so 1024 of them let data that ends early run for seconds.
constexpr unsigned int maxArithOverrunBytes = 16;
// User code tables of real files have tens of lines; the prefix assignment is quadratic in them.
constexpr int maxCodeTableLines = 1 << 12;
// Referred-to segments of one header: more than any real file needs, few enough to allocate.
constexpr unsigned int maxRefSegs = 1u << 16;

std::atomic<uint64_t> pixelLimit{jbig2MaxDecodedPixels};

void deleteSegments(GList* list)
{
    if (!list) {
        return;
    }
    for (int i = 0; i < list->getLength(); ++i) {
        delete static_cast<JBIG2Segment*>(list->get(i));
    }
    delete list;
}

} // namespace

JBIG2Stream::JBIG2Stream(Stream* strA, Object* globalsA) : FilterStream(strA)
{
    // Left "none" without a parameter.
    if (globalsA) {
        globalsA->copy(&globals);
    }
    arithDecoder = new JArithmeticDecoder();
    genericRegionStats = new JArithmeticDecoderStats(1 << 1);
    refinementRegionStats = new JArithmeticDecoderStats(1 << 1);
    iadhStats = new JArithmeticDecoderStats(1 << 9);
    iadwStats = new JArithmeticDecoderStats(1 << 9);
    iaexStats = new JArithmeticDecoderStats(1 << 9);
    iaaiStats = new JArithmeticDecoderStats(1 << 9);
    iadtStats = new JArithmeticDecoderStats(1 << 9);
    iaitStats = new JArithmeticDecoderStats(1 << 9);
    iafsStats = new JArithmeticDecoderStats(1 << 9);
    iadsStats = new JArithmeticDecoderStats(1 << 9);
    iardxStats = new JArithmeticDecoderStats(1 << 9);
    iardyStats = new JArithmeticDecoderStats(1 << 9);
    iardwStats = new JArithmeticDecoderStats(1 << 9);
    iardhStats = new JArithmeticDecoderStats(1 << 9);
    iariStats = new JArithmeticDecoderStats(1 << 9);
    iaidStats = new JArithmeticDecoderStats(1 << 1);
    huffDecoder = new JBIG2HuffmanDecoder();
    mmrDecoder = new JBIG2MMRDecoder();
}

JBIG2Stream::~JBIG2Stream()
{
    close();
    globals.free();
    delete arithDecoder;
    delete genericRegionStats;
    delete refinementRegionStats;
    delete iadhStats;
    delete iadwStats;
    delete iaexStats;
    delete iaaiStats;
    delete iadtStats;
    delete iaitStats;
    delete iafsStats;
    delete iadsStats;
    delete iardxStats;
    delete iardyStats;
    delete iardwStats;
    delete iardhStats;
    delete iariStats;
    delete iaidStats;
    delete huffDecoder;
    delete mmrDecoder;
    delete str;
}

void JBIG2Stream::reset()
{
    // A reset without close first drops the earlier decoding.
    delete pageBitmap;
    pageBitmap = nullptr;
    if (segments != globalSegments) {
        deleteSegments(segments);
    }
    segments = nullptr;
    deleteSegments(globalSegments);
    globalSegments = new GList();
    outPtr = outEnd = nullptr;
    stopDecoding = false;
    decodedPixels = 0;
    decodedPixelLimit = pixelLimit.load(std::memory_order_relaxed);
    pageWidth = pageHeight = pageCurHeight = 0;

    if (globals.isStream()) {
        Stream* gs = globals.getStream();
        // A globals stream decoded through JBIG2Decode would decode its own globals again.
        bool refused = false;
        for (Stream* s = gs; s; s = s->getNextStream()) {
            if (s->getKind() == strJBIG2) {
                refused = true;
                break;
            }
        }
        if (refused) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "JBIG2Globals stream is itself JBIG2-coded; ignored");
        } else {
            segments = globalSegments;
            curStream = gs;
            curStream->reset();
            arithDecoder->attachStream(curStream);
            huffDecoder->setStream(curStream);
            mmrDecoder->setStream(curStream);
            readSegments();
            curStream->close();
        }
    }

    segments = new GList();
    curStream = str;
    curStream->reset();
    arithDecoder->attachStream(curStream);
    huffDecoder->setStream(curStream);
    mmrDecoder->setStream(curStream);
    readSegments();

    if (pageBitmap) {
        outPtr = pageBitmap->getDataPtr();
        outEnd = outPtr + pageBitmap->getDataSize();
    }
}

void JBIG2Stream::close()
{
    delete pageBitmap;
    pageBitmap = nullptr;
    if (segments != globalSegments) {
        deleteSegments(segments);
    }
    segments = nullptr;
    deleteSegments(globalSegments);
    globalSegments = nullptr;
    outPtr = outEnd = nullptr;
    FilterStream::close();
}

int JBIG2Stream::getChar()
{
    if (outPtr && outPtr < outEnd) {
        return (*outPtr++ ^ 0xff) & 0xff;
    }
    return EOF;
}

int JBIG2Stream::lookChar()
{
    if (outPtr && outPtr < outEnd) {
        return (*outPtr ^ 0xff) & 0xff;
    }
    return EOF;
}

int JBIG2Stream::getBlock(char* blk, int size)
{
    if (size <= 0 || !outPtr) {
        return 0;
    }
    long left = outEnd - outPtr;
    int n = left < size ? static_cast<int>(left) : size;
    for (int i = 0; i < n; ++i) {
        blk[i] = static_cast<char>(outPtr[i] ^ 0xff);
    }
    outPtr += n;
    return n;
}

GString* JBIG2Stream::getPSFilter(int, const char*)
{
    return nullptr;
}

bool JBIG2Stream::isBinary(bool)
{
    return str->isBinary(true);
}

void JBIG2Stream::readSegments()
{
    unsigned int segNum;
    while (!stopDecoding && readULong(&segNum)) {
        if (!readSegmentHeader(segNum)) {
            break;
        }
    }
}

// One segment: its header, its data through the reader of its type, and the length check.
// False ends the pass.
bool JBIG2Stream::readSegmentHeader(unsigned int segNum)
{
    unsigned int segFlags, refFlags, nRefSegs, page, segLength;
    if (!readUByte(&segFlags) || !readUByte(&refFlags)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return false;
    }
    unsigned int segType = segFlags & 0x3f;
    nRefSegs = refFlags >> 5;
    if (nRefSegs == 7) {
        unsigned int c1, c2, c3;
        if (!readUByte(&c1) || !readUByte(&c2) || !readUByte(&c3)) {
            error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
            return false;
        }
        nRefSegs = ((refFlags & 0x1f) << 24) | (c1 << 16) | (c2 << 8) | c3;
        if (nRefSegs > maxRefSegs) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Too many referred-to segments ({0:ud}) in JBIG2 stream", nRefSegs);
            return false;
        }
        // Retention flags: one bit for this segment and one per referred-to segment.
        for (unsigned int i = 0; i < (nRefSegs + 8) / 8; ++i) {
            unsigned int c;
            if (!readUByte(&c)) {
                error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
                return false;
            }
        }
    } else if (nRefSegs > 4) {
        // Counts 5 and 6 are not defined; taking them as written keeps the header in step.
    }
    unsigned int* refSegs =
        nRefSegs
            ? static_cast<unsigned int*>(gmallocn(static_cast<int>(nRefSegs), sizeof(unsigned int)))
            : nullptr;
    bool ok = true;
    for (unsigned int i = 0; ok && i < nRefSegs; ++i) {
        if (segNum <= 256) {
            ok = readUByte(&refSegs[i]);
        } else if (segNum <= 65536) {
            ok = readUWord(&refSegs[i]);
        } else {
            ok = readULong(&refSegs[i]);
        }
    }
    if (ok) {
        ok = (segFlags & 0x40) ? readULong(&page) : readUByte(&page);
    }
    if (ok) {
        ok = readULong(&segLength);
    }
    if (!ok) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        gfree(refSegs);
        return false;
    }

    if (!pageBitmap && ((segType >= 4 && segType <= 7) || (segType >= 20 && segType <= 43))) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "First JBIG2 segment associated with a page must be a page information segment");
        gfree(refSegs);
        return false;
    }

    byteCounter = 0;
    arithDecoder->resetBytesRead();
    huffDecoder->resetByteCounter();
    huffDecoder->resetEndReads();
    mmrDecoder->resetByteCounter();
    mmrDecoder->resetEndReads();
    segDataLength = segLength;

    bool keepGoing = true;
    switch (segType) {
    case 0:
        keepGoing = readSymbolDictSeg(segNum, segLength, refSegs, nRefSegs);
        break;
    case 4:
        readTextRegionSeg(segNum, false, false, segLength, refSegs, nRefSegs);
        break;
    case 6:
        readTextRegionSeg(segNum, true, false, segLength, refSegs, nRefSegs);
        break;
    case 7:
        readTextRegionSeg(segNum, true, true, segLength, refSegs, nRefSegs);
        break;
    case 16:
        readPatternDictSeg(segNum, segLength);
        break;
    case 20:
        readHalftoneRegionSeg(segNum, false, false, segLength, refSegs, nRefSegs);
        break;
    case 22:
        readHalftoneRegionSeg(segNum, true, false, segLength, refSegs, nRefSegs);
        break;
    case 23:
        readHalftoneRegionSeg(segNum, true, true, segLength, refSegs, nRefSegs);
        break;
    case 36:
        readGenericRegionSeg(segNum, false, false, segLength);
        break;
    case 38:
        readGenericRegionSeg(segNum, true, false, segLength);
        break;
    case 39:
        readGenericRegionSeg(segNum, true, true, segLength);
        break;
    case 40:
        readGenericRefinementRegionSeg(segNum, false, false, segLength, refSegs, nRefSegs);
        break;
    case 42:
        readGenericRefinementRegionSeg(segNum, true, false, segLength, refSegs, nRefSegs);
        break;
    case 43:
        readGenericRefinementRegionSeg(segNum, true, true, segLength, refSegs, nRefSegs);
        break;
    case 48:
        readPageInfoSeg(segLength);
        break;
    case 50:
        readEndOfStripeSeg(segLength);
        break;
    case 52:
        readProfilesSeg(segLength);
        break;
    case 53:
        readCodeTableSeg(segNum, segLength);
        break;
    case 62:
        readExtensionSeg(segLength);
        break;
    default: {
        error(errSyntaxError, static_cast<int>(getPos()), "Unknown segment type in JBIG2 stream");
        for (unsigned int i = 0; i < segLength; ++i) {
            unsigned int c;
            if (!readUByte(&c)) {
                error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
                gfree(refSegs);
                return false;
            }
        }
        break;
    }
    }
    gfree(refSegs);
    if (!keepGoing || stopDecoding) {
        return false;
    }

    if (!(segType == 38 && segLength == 0xffffffff)) {
        uint64_t used = uint64_t(byteCounter) + arithDecoder->getBytesRead() +
                        huffDecoder->getByteCounter() + mmrDecoder->getByteCounter();
        if (used > segLength || uint64_t(segLength) - used > maxUnreadSegmentBytes) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Invalid segment length in JBIG2 stream");
            return false;
        }
        while (uint64_t(byteCounter) + arithDecoder->getBytesRead() +
                   huffDecoder->getByteCounter() + mmrDecoder->getByteCounter() <
               segLength) {
            unsigned int c;
            if (!readUByte(&c)) {
                break;
            }
        }
    }
    return true;
}

bool JBIG2Stream::dataOverrun()
{
    if (arithDecoder->getEndReads() > maxArithOverrunBytes ||
        huffDecoder->getEndReads() > maxOverrunBytes ||
        mmrDecoder->getEndReads() > maxOverrunBytes) {
        return true;
    }
    if (segDataLength == 0xffffffff) {
        return false;
    }
    uint64_t used = uint64_t(byteCounter) + arithDecoder->getBytesRead() +
                    huffDecoder->getByteCounter() + mmrDecoder->getByteCounter();
    uint64_t allowance = arithDecoder->getBytesRead() > 0 ? maxArithOverrunBytes : maxOverrunBytes;
    return used > uint64_t(segDataLength) + allowance;
}

uint64_t JBIG2Stream::setDecodedPixelLimit(uint64_t limit)
{
    return pixelLimit.exchange(limit, std::memory_order_relaxed);
}

bool JBIG2Stream::chargeDecodedPixels(int w, int h)
{
    uint64_t area = w > 0 && h > 0 ? uint64_t(w) * uint64_t(h) : 0;
    if (area > decodedPixelLimit - decodedPixels) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Too many pixels to decode in JBIG2 stream ({0:d} x {1:d})", w, h);
        stopDecoding = true;
        return false;
    }
    decodedPixels += area;
    return true;
}

JBIG2Bitmap* JBIG2Stream::newBitmap(int64_t w, int64_t h)
{
    if (!JBIG2Bitmap::shapeAllowed(w, h)) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad JBIG2 bitmap size ({0:lld} x {1:lld})", static_cast<long long>(w),
              static_cast<long long>(h));
        stopDecoding = true;
        return nullptr;
    }
    if (!chargeDecodedPixels(static_cast<int>(w), static_cast<int>(h))) {
        return nullptr;
    }
    return new JBIG2Bitmap(0, static_cast<int>(w), static_cast<int>(h));
}

bool JBIG2Stream::growPage(unsigned int y, unsigned int h)
{
    if (pageHeight == 0xffffffff) {
        uint64_t bottom = uint64_t(y) + h;
        if (bottom > pageCurHeight && bottom > static_cast<uint64_t>(pageBitmap->getHeight())) {
            if (!JBIG2Bitmap::shapeAllowed(pageBitmap->getWidth(), static_cast<int64_t>(bottom))) {
                error(errSyntaxError, static_cast<int>(getPos()),
                      "Bad JBIG2 bitmap size ({0:d} x {1:lld})", pageBitmap->getWidth(),
                      static_cast<long long>(bottom));
                stopDecoding = true;
                return false;
            }
            if (!chargeDecodedPixels(pageBitmap->getWidth(),
                                     static_cast<int>(bottom) - pageBitmap->getHeight())) {
                return false;
            }
            pageBitmap->expand(static_cast<int>(bottom), pageDefaultPixel);
        }
    }
    return true;
}

void JBIG2Stream::drawRegion(JBIG2Bitmap* bitmap, unsigned int x, unsigned int y, unsigned int h,
                             unsigned int combOp)
{
    if (growPage(y, h)) {
        pageBitmap->combine(bitmap, static_cast<int>(x), static_cast<int>(y), combOp);
    }
    delete bitmap;
}

void JBIG2Stream::readPageInfoSeg(unsigned int)
{
    unsigned int xRes, yRes, flags, striping;
    if (!readULong(&pageWidth) || !readULong(&pageHeight) || !readULong(&xRes) ||
        !readULong(&yRes) || !readUByte(&flags) || !readUWord(&striping)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return;
    }
    pageDefaultPixel = (flags >> 2) & 1;
    pageDefaultCombOp = (flags >> 3) & 3;
    pageCurHeight = pageHeight == 0xffffffff ? (striping & 0x7fff) : pageHeight;
    JBIG2Bitmap* page = newBitmap(pageWidth, pageCurHeight);
    if (!page) {
        return;
    }
    delete pageBitmap;
    pageBitmap = page;
    if (pageDefaultPixel) {
        pageBitmap->clearToOne();
    } else {
        pageBitmap->clearToZero();
    }
}

void JBIG2Stream::readEndOfStripeSeg(unsigned int length)
{
    for (unsigned int i = 0; i < length; ++i) {
        unsigned int c;
        if (!readUByte(&c)) {
            break;
        }
    }
}

void JBIG2Stream::readProfilesSeg(unsigned int length)
{
    readEndOfStripeSeg(length);
}

void JBIG2Stream::readExtensionSeg(unsigned int length)
{
    readEndOfStripeSeg(length);
}

void JBIG2Stream::readCodeTableSeg(unsigned int segNum, unsigned int)
{
    unsigned int flags;
    int lowVal, highVal;
    if (!readUByte(&flags) || !readLong(&lowVal) || !readLong(&highVal)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return;
    }
    bool oob = flags & 1;
    unsigned int prefixBits = ((flags >> 1) & 7) + 1;
    unsigned int rangeBits = ((flags >> 4) & 7) + 1;

    huffDecoder->reset();
    int size = 8, len = 0;
    JBIG2HuffmanTable* table =
        static_cast<JBIG2HuffmanTable*>(gmallocn(size, sizeof(JBIG2HuffmanTable)));
    int64_t val = lowVal;
    while (val < highVal) {
        // Each line takes bits of the segment: a table that runs past the data (or holds more
        // lines than any real table) is refused before it grows without bound.
        if (dataOverrun()) {
            error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
            gfree(table);
            return;
        }
        if (len >= maxCodeTableLines) {
            error(errSyntaxError, static_cast<int>(getPos()), "Too many lines in JBIG2 code table");
            gfree(table);
            return;
        }
        if (len + 4 >= size) {
            size *= 2;
            table =
                static_cast<JBIG2HuffmanTable*>(greallocn(table, size, sizeof(JBIG2HuffmanTable)));
        }
        table[len].rangeLow = static_cast<int>(val);
        table[len].prefixLen = huffDecoder->readBits(prefixBits);
        table[len].rangeLen = huffDecoder->readBits(rangeBits);
        table[len].prefix = 0;
        // 2^31 or more would pass any 32-bit range: such a line cannot be meant.
        if (table[len].rangeLen >= 31) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Bad range length in JBIG2 code table");
            gfree(table);
            return;
        }
        val += int64_t(1) << table[len].rangeLen;
        ++len;
    }
    if (len + 4 >= size) {
        size += 4;
        table = static_cast<JBIG2HuffmanTable*>(greallocn(table, size, sizeof(JBIG2HuffmanTable)));
    }
    table[len].rangeLow = lowVal - 1;
    table[len].prefixLen = huffDecoder->readBits(prefixBits);
    table[len].rangeLen = jbig2HuffmanLOW;
    table[len].prefix = 0;
    ++len;
    table[len].rangeLow = highVal;
    table[len].prefixLen = huffDecoder->readBits(prefixBits);
    table[len].rangeLen = 32;
    table[len].prefix = 0;
    ++len;
    if (oob) {
        table[len].rangeLow = 0;
        table[len].prefixLen = huffDecoder->readBits(prefixBits);
        table[len].rangeLen = jbig2HuffmanOOB;
        table[len].prefix = 0;
        ++len;
    }
    table[len].rangeLow = 0;
    table[len].prefixLen = 0;
    table[len].rangeLen = jbig2HuffmanEOT;
    table[len].prefix = 0;
    JBIG2HuffmanDecoder::buildTable(table, static_cast<unsigned int>(len));
    segments->append(new JBIG2CodeTable(segNum, table));
}

JBIG2Segment* JBIG2Stream::findSegment(unsigned int segNum)
{
    GList* lists[2] = {globalSegments, segments};
    for (GList* list : lists) {
        if (!list) {
            continue;
        }
        for (int i = 0; i < list->getLength(); ++i) {
            JBIG2Segment* seg = static_cast<JBIG2Segment*>(list->get(i));
            if (seg->getSegNum() == segNum) {
                return seg;
            }
        }
    }
    return nullptr;
}

void JBIG2Stream::discardSegment(unsigned int segNum)
{
    GList* lists[2] = {globalSegments, segments};
    for (GList* list : lists) {
        if (!list) {
            continue;
        }
        for (int i = 0; i < list->getLength(); ++i) {
            JBIG2Segment* seg = static_cast<JBIG2Segment*>(list->get(i));
            if (seg->getSegNum() == segNum) {
                list->del(i);
                delete seg;
                return;
            }
        }
    }
}

bool JBIG2Stream::readByte(int* x)
{
    int c0 = curStream->getChar();
    if (c0 == EOF) {
        return false;
    }
    ++byteCounter;
    *x = c0 >= 0x80 ? c0 - 0x100 : c0;
    return true;
}

bool JBIG2Stream::readUByte(unsigned int* x)
{
    int c0 = curStream->getChar();
    if (c0 == EOF) {
        return false;
    }
    ++byteCounter;
    *x = static_cast<unsigned int>(c0);
    return true;
}

bool JBIG2Stream::readUWord(unsigned int* x)
{
    int c0 = curStream->getChar();
    int c1 = curStream->getChar();
    if (c0 == EOF || c1 == EOF) {
        return false;
    }
    byteCounter += 2;
    *x = static_cast<unsigned int>((c0 << 8) | c1);
    return true;
}

bool JBIG2Stream::readULong(unsigned int* x)
{
    int c0 = curStream->getChar();
    int c1 = curStream->getChar();
    int c2 = curStream->getChar();
    int c3 = curStream->getChar();
    if (c0 == EOF || c1 == EOF || c2 == EOF || c3 == EOF) {
        return false;
    }
    byteCounter += 4;
    *x = (static_cast<unsigned int>(c0) << 24) | (static_cast<unsigned int>(c1) << 16) |
         (static_cast<unsigned int>(c2) << 8) | static_cast<unsigned int>(c3);
    return true;
}

bool JBIG2Stream::readLong(int* x)
{
    unsigned int u;
    if (!readULong(&u)) {
        return false;
    }
    *x = static_cast<int>(u);
    return true;
}
