// DCTStream: set-up of a pass over the image and the delivery of samples. Headers, entropy
// decoding and the transforms are in DCTHeaders.cpp, DCTEntropy.cpp and DCTTransform.cpp.
#include "pdf/streams/dct/DCTStream.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/EmbedStream.h"

// Sets up each pass over the image and hands out its samples. reset reads the headers and picks
// one of two ways: a sequential image whose first scan holds all components is decoded one MCU row
// at a time on demand, while any other has its scans decoded into coefficient buffers during reset
// and is transformed by rows later. The readers take samples from rowBuf at the shared position
// comp, x, y and dy, which advance moves on; lookChar fetches a new MCU row when dy reaches
// rowsPerMCU. reset must come first: until it succeeds outHeight is 0 and readers get EOF.
DCTStream::DCTStream(Stream* strA, int colorXformA)
    : FilterStream(strA), progressive(false), interleaved(false), width(0), height(0), mcuWidth(0),
      mcuHeight(0), bufWidth(0), bufHeight(0), compInfo{}, scanInfo{}, numComps(0),
      colorXformParam(colorXformA), colorXform(colorXformA), gotJFIFMarker(false), gotFrame(false),
      restartInterval(0), quantTables{}, quantDefined{}, numQuantTables(0), dcHuffTables{},
      acHuffTables{}, dcHuffDefined{}, acHuffDefined{}, numDCHuffTables(0), numACHuffTables(0),
      rowBuf{}, frameBuf{}, frameBlocksW{}, frameBlocksH{}, reductionAsked(0), reduction(0),
      blockSize(8), outWidth(0), outHeight(0), rowWidth(0), rowsPerMCU(0), frameMode(false),
      nextRow(0), comp(0), x(0), y(0), dy(0), restartCtr(0), restartMarker(0xd0), eobRun(0),
      bitBuf(0), bitCount(0), dataEnded(false), markerPending(false), inPos(0), inEnd(0),
      inReadAhead(dynamic_cast<EmbedStream*>(strA) == nullptr)
{ }

DCTStream::~DCTStream()
{
    freeBuffers();
    delete str;
}

// The pointers are cleared as they are freed, because close, reset and the destructor all come
// through here and may follow one another.
void DCTStream::freeBuffers()
{
    for (int i = 0; i < 4; ++i) {
        gfree(rowBuf[i]);
        rowBuf[i] = nullptr;
        gfree(frameBuf[i]);
        frameBuf[i] = nullptr;
    }
}

void DCTStream::close()
{
    freeBuffers();
    FilterStream::close();
}

void DCTStream::setReduction(int shift)
{
    // The limit of 3 leaves one sample per data unit (8 >> 3). The value is only noted here, so a
    // pass under way keeps the sizes its buffers were made for.
    reductionAsked = shift < 0 ? 0 : shift > 3 ? 3 : shift;
}

void DCTStream::reset()
{
    str->reset();
    // Drops bytes left in the window from an earlier pass, which no longer match the rewound
    // source.
    inPos = inEnd = 0;
    freeBuffers();
    progressive = interleaved = false;
    width = height = 0;
    numComps = 0;
    numQuantTables = numDCHuffTables = numACHuffTables = 0;
    // Clearing the flags is enough to retire the old tables: readScanInfo refuses a table whose
    // flag is not set, so each pass relies on its own definitions.
    std::memset(quantDefined, 0, sizeof(quantDefined));
    std::memset(dcHuffDefined, 0, sizeof(dcHuffDefined));
    std::memset(acHuffDefined, 0, sizeof(acHuffDefined));
    gotJFIFMarker = false;
    gotFrame = false;
    restartInterval = 0;
    // An Adobe marker in the previous pass may have overwritten the value, so it starts again from
    // the constructor's parameter.
    colorXform = colorXformParam;
    frameMode = false;
    nextRow = 0;
    comp = x = y = dy = 0;
    eobRun = 0;
    bitBuf = 0;
    bitCount = 0;
    dataEnded = false;
    markerPending = false;
    // Nothing is delivered until the buffers are in place.
    outWidth = outHeight = 0;
    reduction = 0;
    blockSize = 8;

    if (!readHeader()) {
        return;
    }
    int imageHeight = height;

    if (numComps == 1) {
        // A scan of one component has one data unit per MCU whatever its sampling factors say.
        // Left at 2 x 2, the factors would give MCUs of 16 x 16 instead of 8 x 8.
        compInfo[0].hSample = compInfo[0].vSample = 1;
    }
    int maxH = 1, maxV = 1;
    for (int i = 0; i < numComps; ++i) {
        maxH = compInfo[i].hSample > maxH ? compInfo[i].hSample : maxH;
        maxV = compInfo[i].vSample > maxV ? compInfo[i].vSample : maxV;
    }
    // Each component's samples are repeated a whole number of times to fill the MCU.
    for (int i = 0; i < numComps; ++i) {
        // Factors 2 and 1 fit together, but 3 and 2 do not, since 3 % 2 leaves 1.
        if (maxH % compInfo[i].hSample || maxV % compInfo[i].vSample) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT sampling factor");
            return;
        }
    }
    mcuWidth = 8 * maxH;
    mcuHeight = 8 * maxV;
    bool alike = true;
    for (int i = 0; i < numComps; ++i) {
        alike = alike && compInfo[i].hSample == maxH && compInfo[i].vSample == maxV;
    }
    reduction = alike ? reductionAsked : 0;
    blockSize = 8 >> reduction;

    // Still -1 means that neither the parameter nor an Adobe marker decided. Three components are
    // then taken as YCbCr unless their ids spell R, G, B and no JFIF marker was seen; other counts
    // are left untransformed.
    if (colorXform == -1) {
        if (numComps == 3) {
            bool rgbIds = compInfo[0].id == 'R' && compInfo[1].id == 'G' && compInfo[2].id == 'B';
            colorXform = !gotJFIFMarker && rgbIds ? 0 : 1;
        } else {
            colorXform = 0;
        }
    }

    if (width <= 0 || imageHeight <= 0) {
        error(errSyntaxError, static_cast<int>(getPos()), "Invalid image size in DCT stream");
        return;
    }
    rowsPerMCU = mcuHeight >> reduction;
    // The data can be decoded by rows only if one scan completes each row. Progressive scans
    // refine the same coefficients repeatedly, and separate component scans complete a row only
    // with the last of them.
    bool ok = !progressive && interleaved ? setUpInterleaved() : setUpFrame();
    if (ok) {
        comp = x = y = 0;
        // Marks the row buffer as used up, so that the first lookChar fetches the first MCU row.
        // The output sizes are set only now, after the buffers exist.
        dy = rowsPerMCU;
        outWidth = reducedSide(width, reduction);
        outHeight = reducedSide(height, reduction);
    }
}

bool DCTStream::setUpInterleaved()
{
    // Rounds up to whole MCUs, since the last one is decoded in full: a width of 100 with 16-wide
    // MCUs gives 112.
    bufWidth = ((width + mcuWidth - 1) / mcuWidth) * mcuWidth;
    rowWidth = bufWidth >> reduction;
    for (int i = 0; i < numComps; ++i) {
        // Every component gets a full-size buffer, subsampled ones too, because the readers use
        // the same offset in all of them.
        rowBuf[i] = static_cast<unsigned char*>(gmallocn(rowsPerMCU, rowWidth));
    }
    restartMarker = 0xd0;
    restart();
    return true;
}

bool DCTStream::setUpFrame()
{
    int64_t mcusX = (static_cast<int64_t>(width) + mcuWidth - 1) / mcuWidth;
    int64_t mcusY = (static_cast<int64_t>(height) + mcuHeight - 1) / mcuHeight;
    bufWidth = static_cast<int>(mcusX * mcuWidth);
    bufHeight = static_cast<int>(mcusY * mcuHeight);
    rowWidth = bufWidth >> reduction;
    // The coefficients of every component are held at once: their total is bounded.
    int64_t total = 0;
    // For 100 x 50 pixels with luma sampled 2 x 2 there are 7 x 4 MCUs, so luma has 14 x 8 data
    // units and each 1 x 1 chroma has 7 x 4.
    for (int i = 0; i < numComps; ++i) {
        total += mcusX * compInfo[i].hSample * mcusY * compInfo[i].vSample * 64 *
                 static_cast<int64_t>(sizeof(int16_t));
    }
    if (bufWidth <= 0 || bufHeight <= 0 || total > dctMaxFrameBytes) {
        error(errSyntaxError, static_cast<int>(getPos()), "Invalid image size in DCT stream");
        return false;
    }
    for (int i = 0; i < numComps; ++i) {
        frameBlocksW[i] = static_cast<int>(mcusX * compInfo[i].hSample);
        frameBlocksH[i] = static_cast<int>(mcusY * compInfo[i].vSample);
        // Cannot overflow: the limit of 2^30 bytes checked above means at most 2^29 coefficients.
        int count = frameBlocksW[i] * frameBlocksH[i] * 64;
        frameBuf[i] = static_cast<int16_t*>(gmallocn(count, sizeof(int16_t)));
        // Coefficients that no scan codes must read as zero.
        std::memset(frameBuf[i], 0, static_cast<size_t>(count) * sizeof(int16_t));
        rowBuf[i] = static_cast<unsigned char*>(gmallocn(rowsPerMCU, rowWidth));
    }
    // Every scan adds to the coefficients; a scan that fails stops there and the next one
    // still runs.
    do {
        restartMarker = 0xd0;
        restart();
        readScan();
    } while (readHeader());
    frameMode = true;
    nextRow = 0;
    return true;
}

bool DCTStream::nextMCURow()
{
    if (!frameMode) {
        return readMCURow();
    }
    // Both sides are in unreduced rows: with bufHeight 64 and MCUs of 16, rows 0 to 3 exist.
    if (static_cast<int64_t>(nextRow) * mcuHeight >= bufHeight) {
        return false;
    }
    transformFrameRow(nextRow++);
    return true;
}

void DCTStream::advance()
{
    if (++comp == numComps) {
        comp = 0;
        if (++x == outWidth) {
            x = 0;
            ++y;
            ++dy;
            // In frame mode the markers after the last scan were already read by setUpFrame, so no
            // trailer is looked for.
            if (y == outHeight && !frameMode) {
                readTrailer();
            }
        }
    }
}

int DCTStream::getChar()
{
    int c = lookChar();
    if (c != EOF) {
        advance();
    }
    return c;
}

int DCTStream::lookChar()
{
    if (y >= outHeight) {
        return EOF;
    }
    if (dy >= rowsPerMCU) {
        if (!nextMCURow()) {
            // Makes the end permanent: later calls return EOF at once instead of trying to decode
            // again.
            y = outHeight;
            return EOF;
        }
        dy = 0;
    }
    // The stride is rowWidth, not outWidth, because stored rows include the padding up to whole
    // MCUs.
    return rowBuf[comp][dy * rowWidth + x];
}

bool DCTStream::getRGBARow(unsigned char* out)
{
    // lookChar comes last because it may decode a new MCU row and set dy back to 0; the row offset
    // is valid only after it.
    if ((numComps != 1 && numComps != 3) || comp != 0 || x != 0 || lookChar() == EOF) {
        return false;
    }
    const int rowOffset = dy * rowWidth;
    const int samples = outWidth;
    // A pixel is stored as one word of its four bytes, in memory order: the compiler
    // vectorises this where it would not the single bytes.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ||
                  __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
    constexpr bool little = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    const unsigned char* __restrict p0 = rowBuf[0] + rowOffset;
    const unsigned char* __restrict p1 = rowBuf[numComps == 1 ? 0 : 1] + rowOffset;
    const unsigned char* __restrict p2 = rowBuf[numComps == 1 ? 0 : 2] + rowOffset;
    unsigned char* __restrict o = out;
    for (int i = 0; i < samples; ++i) {
        // For samples 1, 2, 3 the little-endian word is 0xff030201, which lies in memory as 1, 2,
        // 3, 255. memcpy lets out have any alignment.
        const uint32_t word = little ? uint32_t(p0[i]) | uint32_t(p1[i]) << 8 |
                                           uint32_t(p2[i]) << 16 | uint32_t(255) << 24
                                     : uint32_t(p0[i]) << 24 | uint32_t(p1[i]) << 16 |
                                           uint32_t(p2[i]) << 8 | uint32_t(255);
        std::memcpy(o + 4 * size_t(i), &word, 4);
    }
    // Past the row's last sample, as advance() would go.
    x = outWidth - 1;
    comp = numComps - 1;
    advance();
    return true;
}

int DCTStream::getBlock(char* blk, int size)
{
    int n = 0;
    while (n < size && lookChar() != EOF) {
        const int rowOffset = dy * rowWidth;
        if (numComps == 1) {
            // Copies up to the end of the row or of the request, whichever is nearer. x stops on
            // the last sample copied and advance takes the final step, so the change of row is
            // handled in one place.
            int m = outWidth - x < size - n ? outWidth - x : size - n;
            std::memcpy(blk + n, rowBuf[0] + rowOffset + x, static_cast<size_t>(m));
            n += m;
            x += m - 1;
            comp = 0;
            advance();
            continue;
        }
        // Whole pixels of the current row, components side by side.
        int pixels = comp == 0 ? (size - n) / numComps : 0;
        if (pixels > outWidth - x) {
            pixels = outWidth - x;
        }
        if (pixels > 0) {
            const unsigned char* p0 = rowBuf[0] + rowOffset + x;
            const unsigned char* p1 = rowBuf[1] + rowOffset + x;
            unsigned char* out = reinterpret_cast<unsigned char*>(blk + n);
            // One loop per component count, so that the common cases run without a test per
            // sample.
            if (numComps == 3) {
                const unsigned char* p2 = rowBuf[2] + rowOffset + x;
                for (int i = 0; i < pixels; ++i, out += 3) {
                    out[0] = p0[i];
                    out[1] = p1[i];
                    out[2] = p2[i];
                }
            } else if (numComps == 4) {
                const unsigned char* p2 = rowBuf[2] + rowOffset + x;
                const unsigned char* p3 = rowBuf[3] + rowOffset + x;
                for (int i = 0; i < pixels; ++i, out += 4) {
                    out[0] = p0[i];
                    out[1] = p1[i];
                    out[2] = p2[i];
                    out[3] = p3[i];
                }
            } else {
                for (int i = 0; i < pixels; ++i, out += 2) {
                    out[0] = p0[i];
                    out[1] = p1[i];
                }
            }
            n += pixels * numComps;
            x += pixels - 1;
            comp = numComps - 1;
            advance();
            continue;
        }
        // A pixel split between two blocks: one sample at a time.
        while (n < size && x < outWidth) {
            blk[n++] = static_cast<char>(rowBuf[comp][rowOffset + x]);
            if (++comp == numComps) {
                comp = 0;
                if (++x == outWidth) {
                    // Steps back to the row's last sample so that advance makes the move to the
                    // next row, with its trailer check.
                    --x;
                    comp = numComps - 1;
                    advance();
                    break;
                }
            }
        }
    }
    return n;
}

bool DCTStream::refillInput()
{
    inPos = inEnd = 0;
    if (inReadAhead) {
        inEnd = str->getBlock(reinterpret_cast<char*>(inBuf), dctInputWindow);
    } else {
        int c = str->getChar();
        if (c != EOF) {
            inBuf[inEnd++] = static_cast<unsigned char>(c);
        }
    }
    return inEnd > 0;
}

void DCTStream::readTrailer()
{
    // Only reports: all samples have been delivered by now. The search also moves the source past
    // the end marker.
    if (readMarker() != 0xd9) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT trailer");
    }
}

GString* DCTStream::getPSFilter(int psLevel, const char* indent)
{
    if (psLevel < 2) {
        return nullptr;
    }
    GString* s = str->getPSFilter(psLevel, indent);
    if (!s) {
        return nullptr;
    }
    s->append(indent)->append("<< >> /DCTDecode filter\n");
    return s;
}

bool DCTStream::isBinary(bool)
{
    // The coded data is binary, so the source is asked with true whatever the caller passed.
    return str->isBinary(true);
}
