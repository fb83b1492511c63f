// DCTStream: markers and the header segments (T.81 B.1, B.2 and the JFIF and Adobe application
// segments).
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/streams/dct/DCTStream.h"
#include "pdf/streams/dct/DCTTables.h"

// Walks the marker segments of the JPEG data and gathers what decoding needs: the frame layout,
// scan parameters, Huffman and quantization tables, restart interval and colour hints. readHeader
// gets each code from readMarker and hands the segment to its reader, which starts at the two
// length bytes. It returns true only after a valid scan header, with the input at the first
// entropy-coded byte. It runs once to open the image and again after each scan of an image held as
// coefficients, so tables read earlier stay in force until redefined. A reader that returns false
// ends the walk.
bool DCTStream::readHeader()
{
    for (;;) {
        int c = readMarker();
        switch (c) {
        case 0xc0: // baseline sequential
        case 0xc1: // extended sequential, Huffman
            if (!readFrame(false)) {
                return false;
            }
            break;
        case 0xc2: // progressive, Huffman
            if (!readFrame(true)) {
                return false;
            }
            break;
        case 0xc4:
            if (!readHuffmanTables()) {
                return false;
            }
            break;
        case 0xd8: // start of image
            break;
        case 0xd9: // end of image: no further scan
            return false;
        case 0xda:
            return readScanInfo();
        case 0xdb:
            if (!readQuantTables()) {
                return false;
            }
            break;
        case 0xdd:
            if (!readRestartInterval()) {
                return false;
            }
            break;
        case 0xe0:
            if (!readJFIFMarker()) {
                return false;
            }
            break;
        case 0xee:
            if (!readAdobeMarker()) {
                return false;
            }
            break;
        case EOF:
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT header");
            return false;
        default:
            if (c >= 0xe0) {
                // Application segments, comments and extensions carry nothing decoded here.
                if (!skipSegment()) {
                    return false;
                }
            } else {
                error(errSyntaxError, static_cast<int>(getPos()), "Unknown DCT marker <{0:02x}>",
                      c);
                return false;
            }
            break;
        }
    }
}

// Leaves the input just behind the marker code, where a segment's length begins. Bytes in front of
// the marker are dropped without a report, which also passes over padding left at the end of a
// segment.
int DCTStream::readMarker()
{
    for (;;) {
        int c;
        // With markerPending set, the 0xFF is already gone from the input; looking for another one
        // would miss this marker and stop at a later one.
        if (!markerPending) {
            do {
                c = nextByte();
            } while (c != 0xff && c != EOF);
            if (c == EOF) {
                return EOF;
            }
        }
        markerPending = false;
        // T.81 lets extra 0xFF bytes pad a marker, so FF FF D8 yields 0xd8. FF 00 is a stuffed
        // data byte, not a marker, and sends the outer loop on searching. EOF differs from both
        // values and is returned.
        do {
            c = nextByte();
        } while (c == 0xff);
        if (c != 0x00) {
            return c;
        }
    }
}

// High byte first: 0x01 0x40 gives 320. EOF is negative and so outside the range 0 to 65535, which
// lets callers catch a missing length with the same test that catches one that is too small.
int DCTStream::read16()
{
    int c1 = nextByte();
    if (c1 == EOF) {
        return EOF;
    }
    int c2 = nextByte();
    if (c2 == EOF) {
        return EOF;
    }
    return (c1 << 8) | c2;
}

bool DCTStream::readFrame(bool progressiveA)
{
    // Buffers are sized from the first frame header; a second one would not fit them.
    if (gotFrame) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT header");
        return false;
    }
    gotFrame = true;
    // These reads are not tested one by one: EOF is negative and fails one of the checks below. A
    // width or height of 0 passes here and is refused later, in reset.
    int length = read16();
    int prec = nextByte();
    height = read16();
    width = read16();
    numComps = nextByte();
    // numComps bounds the loops over the four-entry component arrays, so a refused count is put
    // back to 0 rather than left out of range.
    if (numComps <= 0 || numComps > 4) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad number of components in DCT stream");
        numComps = 0;
        return false;
    }
    if (prec != 8) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT precision {0:d}", prec);
        return false;
    }
    // The fixed fields take 8 bytes, the length included, and each component takes 3, so three
    // components need at least 17.
    if (length < 8 + 3 * numComps || height == EOF || width == EOF) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT header");
        return false;
    }
    for (int i = 0; i < numComps; ++i) {
        compInfo[i].id = nextByte();
        int c = nextByte();
        // The high four bits are the horizontal factor and the low four the vertical one: 0x21
        // means 2 across and 1 down.
        compInfo[i].hSample = (c >> 4) & 0x0f;
        compInfo[i].vSample = c & 0x0f;
        compInfo[i].quantTable = nextByte();
        if (c == EOF || compInfo[i].quantTable == EOF) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT header");
            return false;
        }
        if (compInfo[i].hSample < 1 || compInfo[i].hSample > 4 || compInfo[i].vSample < 1 ||
            compInfo[i].vSample > 4) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT sampling factor");
            return false;
        }
        // Only the range is checked here, since the selector indexes the four quantization tables.
        // The table itself may be defined after the frame header, so readScanInfo checks that it
        // exists.
        if (compInfo[i].quantTable > 3) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT quant table selector");
            return false;
        }
    }
    progressive = progressiveA;
    return true;
}

// Fills scanInfo, whose comp and table selectors are indexed by the component's place in the
// frame, not by its place in the scan. A scan that comes before any frame header fails at the
// first id, because numComps is still 0.
bool DCTStream::readScanInfo()
{
    int length = read16();
    scanInfo.numComps = nextByte();
    if (scanInfo.numComps <= 0 || scanInfo.numComps > 4) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad number of components in DCT stream");
        scanInfo.numComps = 0;
        return false;
    }
    // Two length bytes, one count, two bytes per component and three closing bytes: a scan of
    // three components has a length of exactly 12.
    if (length != 2 * scanInfo.numComps + 6) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT scan info block");
        return false;
    }
    // True when the scan carries all the frame's components, which includes the single scan of a
    // one-component image. reset uses it to choose between decoding by rows and holding the whole
    // frame.
    interleaved = scanInfo.numComps == numComps;
    for (int j = 0; j < 4; ++j) {
        scanInfo.comp[j] = false;
    }
    for (int i = 0; i < scanInfo.numComps; ++i) {
        int id = nextByte();
        int c = nextByte();
        if (c == EOF) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT scan info block");
            return false;
        }
        // Ids are matched by position first: some files repeat them.
        int j;
        // With ids 1, 1, 1 a plain search would find component 0 each time; trying the same
        // position first gives 0, 1, 2. The search serves scans that hold only some of the
        // components or list them in another order.
        if (i < numComps && compInfo[i].id == id) {
            j = i;
        } else {
            for (j = 0; j < numComps; ++j) {
                if (compInfo[j].id == id) {
                    break;
                }
            }
        }
        // A component named twice would leave another one without tables.
        if (j == numComps || scanInfo.comp[j]) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Bad DCT component ID in scan info block");
            return false;
        }
        scanInfo.comp[j] = true;
        scanInfo.dcHuffTable[j] = (c >> 4) & 0x0f;
        scanInfo.acHuffTable[j] = c & 0x0f;
    }
    scanInfo.firstCoeff = nextByte();
    scanInfo.lastCoeff = nextByte();
    int c = nextByte();
    // A missing firstCoeff is negative and fails the first test; a missing lastCoeff is then below
    // firstCoeff and fails the last one. The upper limit keeps coefficient positions within a
    // block of 64.
    if (scanInfo.firstCoeff < 0 || scanInfo.lastCoeff > 63 || c == EOF ||
        scanInfo.firstCoeff > scanInfo.lastCoeff) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad DCT coefficient numbers in scan info block");
        return false;
    }
    scanInfo.ah = (c >> 4) & 0x0f;
    scanInfo.al = c & 0x0f;
    // T.81 allows successive approximation up to bit 13; more would shift past the coefficients.
    if (scanInfo.ah > 13 || scanInfo.al > 13) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT scan info block");
        return false;
    }
    // Only four tables of each kind exist, and a table is used only once it has been defined.
    bool needDC = !progressive || (scanInfo.firstCoeff == 0 && scanInfo.ah == 0);
    bool needAC = !progressive || scanInfo.lastCoeff > 0;
    for (int j = 0; j < numComps; ++j) {
        if (!scanInfo.comp[j]) {
            continue;
        }
        // The range test must come before the look-up in the defined flags, which have four
        // entries, while a selector can be as large as 15.
        if ((needDC && (scanInfo.dcHuffTable[j] > 3 || !dcHuffDefined[scanInfo.dcHuffTable[j]])) ||
            (needAC && (scanInfo.acHuffTable[j] > 3 || !acHuffDefined[scanInfo.acHuffTable[j]]))) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT Huffman table");
            return false;
        }
        if (!quantDefined[compInfo[j].quantTable]) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT quant table selector");
            return false;
        }
    }
    return true;
}

// One segment may hold several tables, so the loop runs until the length is used up. A length with
// no room for a table counts as an empty segment.
bool DCTStream::readHuffmanTables()
{
    int length = read16();
    if (length < 3) {
        return true;
    }
    length -= 2;
    while (length > 0) {
        int index = nextByte();
        // Each table takes at least 17 bytes: one for class and index, and sixteen counts.
        if (index == EOF || (index & 0x0f) > 3 || length < 17) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT Huffman table");
            return false;
        }
        // The low four bits select the table and bit 4 its kind: 0x11 is AC table 1.
        int num = index & 0x0f;
        bool ac = (index & 0x10) != 0;
        DCTHuffTable* tbl = ac ? &acHuffTables[num] : &dcHuffTables[num];
        int total = 0, code = 0;
        for (int len = 1; len <= 16; ++len) {
            int n = nextByte();
            if (n == EOF) {
                error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT Huffman table");
                return false;
            }
            // Codes are canonical: within a length they count up, and the next length starts at
            // the following code with a 0 bit added. With counts 0, 1, 5 for lengths 1 to 3,
            // firstCode is 0, 0, 2 and length 4 starts at code 14 and symbol 6.
            tbl->firstSym[len] = static_cast<unsigned char>(total < 256 ? total : 0);
            tbl->firstCode[len] = code;
            tbl->numCodes[len] = static_cast<unsigned short>(n);
            total += n;
            code = (code + n) << 1;
        }
        // Symbols are indexed in 8 bits: a table of 256 or more would look outside them.
        if (total >= 256 || length < 17 + total) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT Huffman table");
            return false;
        }
        for (int i = 0; i < total; ++i) {
            int s = nextByte();
            if (s == EOF) {
                error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT Huffman table");
                return false;
            }
            tbl->sym[i] = static_cast<unsigned char>(s);
        }
        // Has to follow the symbols, because the look-up entries contain them. The defined flag is
        // raised after that, so a new table cut short does not count as usable.
        buildHuffLookup(tbl);
        if (ac) {
            acHuffDefined[num] = true;
            if (num >= numACHuffTables) {
                numACHuffTables = num + 1;
            }
        } else {
            dcHuffDefined[num] = true;
            if (num >= numDCHuffTables) {
                numDCHuffTables = num + 1;
            }
        }
        length -= 17 + total;
    }
    return true;
}

bool DCTStream::readQuantTables()
{
    int length = read16();
    if (length < 3) {
        return true;
    }
    length -= 2;
    while (length > 0) {
        int index = nextByte();
        int prec = (index >> 4) & 0x0f;
        int num = index & 0x0f;
        // One byte for precision and index, then 64 values of one or two bytes each: 65 or 129
        // bytes.
        int need = prec ? 129 : 65;
        if (index == EOF || prec > 1 || num > 3 || length < need) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT quantization table");
            return false;
        }
        for (int i = 0; i < 64; ++i) {
            int v = prec ? read16() : nextByte();
            if (v == EOF) {
                error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT quantization table");
                return false;
            }
            // Values arrive in zigzag order and are stored in natural order, row by row; the third
            // one, for example, belongs at position 8, the start of the second row.
            quantTables[num][dctZigZag[i]] = static_cast<unsigned short>(v);
        }
        quantDefined[num] = true;
        if (num >= numQuantTables) {
            numQuantTables = num + 1;
        }
        length -= need;
    }
    return true;
}

bool DCTStream::readRestartInterval()
{
    int length = read16();
    // The length must be exactly 4: itself and the two-byte interval. Any other length takes the
    // same error path as missing data. An interval of 0 is accepted and, by T.81, turns restarts
    // off.
    int interval = length == 4 ? read16() : EOF;
    if (interval == EOF) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT restart interval");
        return false;
    }
    restartInterval = interval;
    return true;
}

// An APP0 segment with another identifier, or one too short to hold any, is read to its end
// without setting the flag. reset uses the flag when it has to decide on the colour transform.
bool DCTStream::readJFIFMarker()
{
    int length = read16();
    if (length < 2) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT APP0 marker");
        return false;
    }
    length -= 2;
    if (length >= 5) {
        char buf[5];
        for (int i = 0; i < 5; ++i) {
            int c = nextByte();
            if (c == EOF) {
                error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT APP0 marker");
                return false;
            }
            buf[i] = static_cast<char>(c);
        }
        length -= 5;
        // The fifth byte compared is the zero that ends the identifier, so a longer name starting
        // with the same four letters does not match.
        if (!std::memcmp(buf, "JFIF\0", 5)) {
            gotJFIFMarker = true;
        }
    }
    while (length-- > 0) {
        if (nextByte() == EOF) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT APP0 marker");
            return false;
        }
    }
    return true;
}

bool DCTStream::readAdobeMarker()
{
    int length = read16();
    // The length field and the 12 bytes up to the transform flag make 14: five letters, three
    // two-byte fields, and the flag in buf[11].
    if (length < 14) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT Adobe APP14 marker");
        return false;
    }
    char buf[12];
    for (int i = 0; i < 12; ++i) {
        int c = nextByte();
        if (c == EOF) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT Adobe APP14 marker");
            return false;
        }
        buf[i] = static_cast<char>(c);
    }
    if (std::strncmp(buf, "Adobe", 5)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT Adobe APP14 marker");
        return false;
    }
    // The transform flag overrides the ColorTransform parameter.
    colorXform = static_cast<unsigned char>(buf[11]);
    for (int i = 14; i < length; ++i) {
        if (nextByte() == EOF) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT Adobe APP14 marker");
            return false;
        }
    }
    return true;
}

bool DCTStream::skipSegment()
{
    int length = read16();
    // A length shorter than the length field itself cannot be skipped.
    if (length < 2) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad DCT header");
        return false;
    }
    // Counting starts at 2 because the length includes its own two bytes. Data that ends inside
    // the segment is not reported here; readHeader meets the end at its next marker.
    for (int i = 2; i < length; ++i) {
        if (nextByte() == EOF) {
            break;
        }
    }
    return true;
}
