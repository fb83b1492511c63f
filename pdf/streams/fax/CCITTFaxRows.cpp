// CCITTFaxStream: decoding one row into its changing elements (T.4 4.1 and 4.2, T.6 2.2), and
// the codes between rows.
#include "pdf/document/base/Error.h"
#include "pdf/streams/fax/CCITTCodeTables.h"
#include "pdf/streams/fax/CCITTFaxStream.h"

bool CCITTFaxStream::readRow()
{
    // A row made up from no data at all would be invented: the image ends instead.
    if (lookBits(1) == EOF) {
        eof = true;
        return false;
    }
    err = false;
    if (nextLine2D) {
        readTwoDimRow();
    } else {
        readOneDimRow();
    }
    if (!finishRow()) {
        return false;
    }
    // Output starts at the first span that has pixels.
    a0i = codingLine[0] > 0 ? 0 : 1;
    outputBits = codingLine[a0i] - (a0i > 0 ? codingLine[a0i - 1] : 0);
    ++row;
    rowReady = true;
    if (outputBits <= 0) {
        while (outputBits == 0 && nextSpan()) {
        }
        rowReady = outputBits > 0;
    }
    return rowReady;
}

void CCITTFaxStream::readTwoDimRow()
{
    // The previous row becomes the reference row, closed by the row end twice.
    int i = 0;
    while (i < columns && codingLine[i] < columns) {
        refLine[i] = codingLine[i];
        ++i;
    }
    refLen = i;
    refLine[i] = columns;
    refLine[i + 1] = columns;

    codingLine[0] = 0;
    a0i = 0;
    int b1 = 0;
    int blackPixels = 0;
    while (codingLine[a0i] < columns) {
        int code1 = getTwoDimCode();
        int cur = codingLine[a0i];
        switch (code1) {
        case ccittPass:
            addPixels(refAt(b1 + 1), blackPixels);
            if (refAt(b1 + 1) < columns) {
                b1 += 2;
            }
            break;
        case ccittHorizontal: {
            int run1 = readRun(blackPixels != 0);
            int run2 = readRun(blackPixels == 0);
            addPixels(cur + run1, blackPixels);
            if (codingLine[a0i] < columns) {
                addPixels(cur + run1 + run2, blackPixels ^ 1);
            }
            while (refAt(b1) <= codingLine[a0i] && refAt(b1) < columns) {
                b1 += 2;
            }
            break;
        }
        case ccittVert0:
        case ccittVertR1:
        case ccittVertR2:
        case ccittVertR3: {
            int offset = code1 == ccittVert0    ? 0
                         : code1 == ccittVertR1 ? 1
                         : code1 == ccittVertR2 ? 2
                                                : 3;
            addPixels(refAt(b1) + offset, blackPixels);
            blackPixels ^= 1;
            if (codingLine[a0i] < columns) {
                ++b1;
                while (refAt(b1) <= codingLine[a0i] && refAt(b1) < columns) {
                    b1 += 2;
                }
            }
            break;
        }
        case ccittVertL1:
        case ccittVertL2:
        case ccittVertL3: {
            int offset = code1 == ccittVertL1 ? 1 : code1 == ccittVertL2 ? 2 : 3;
            addPixelsNeg(refAt(b1) - offset, blackPixels);
            blackPixels ^= 1;
            if (codingLine[a0i] < columns) {
                if (b1 > 0) {
                    --b1;
                } else {
                    ++b1;
                }
                while (refAt(b1) <= codingLine[a0i] && refAt(b1) < columns) {
                    b1 += 2;
                }
            }
            break;
        }
        default:
            // End of the data, or a bad mode code: this row is completed and is the last.
            addPixels(columns, 0);
            eof = true;
            break;
        }
        // Keeps the reference index among the entries whatever the data did to it.
        if (b1 > columns + 1) {
            b1 = columns + 1;
        }
    }
}

void CCITTFaxStream::readOneDimRow()
{
    codingLine[0] = 0;
    a0i = 0;
    while (codingLine[a0i] < columns) {
        int run = readRun(false);
        addPixels(codingLine[a0i] + run, 0);
        if (codingLine[a0i] < columns) {
            run = readRun(true);
            addPixels(codingLine[a0i] + run, 1);
        }
    }
}

bool CCITTFaxStream::finishRow()
{
    if (!endOfBlock && rows > 0 && row == rows - 1) {
        eof = true;
        return true;
    }
    bool gotEOL = false;
    int code1;
    if (endOfLine || !byteAlign) {
        code1 = lookBits(12);
        if (endOfLine) {
            while (code1 != EOF && code1 != 0x001) {
                eatBits(1);
                code1 = lookBits(12);
            }
        } else {
            while (code1 == 0) {
                eatBits(1);
                code1 = lookBits(12);
            }
        }
        if (code1 == 0x001) {
            eatBits(12);
            gotEOL = true;
        }
    }
    if (byteAlign && !gotEOL) {
        inputBits &= ~7;
    }
    if (lookBits(1) == EOF) {
        eof = true;
    }
    if (!eof && encoding > 0) {
        nextLine2D = !lookBits(1);
        eatBits(1);
    }
    // Group 4 data aligned on bytes ends with two end-of-line codes in a row.
    if (endOfBlock && byteAlign && !endOfLine && lookBits(24) == 0x001001) {
        eatBits(12);
        gotEOL = true;
    }
    if (endOfBlock && gotEOL) {
        // A second end-of-line code is the end of the block (RTC, or EOFB of Group 4).
        if (lookBits(12) == 0x001) {
            eatBits(12);
            if (encoding > 0) {
                lookBits(1);
                eatBits(1);
            }
            if (encoding >= 0) {
                for (int i = 0; i < 4; ++i) {
                    if (lookBits(12) != 0x001) {
                        error(errSyntaxError, static_cast<int>(getPos()),
                              "Bad RTC code in CCITTFax stream");
                    }
                    eatBits(12);
                    if (encoding > 0) {
                        lookBits(1);
                        eatBits(1);
                    }
                }
            }
            eof = true;
        }
    } else if (err && endOfLine) {
        // Resynchronise on the next end-of-line code.
        for (;;) {
            code1 = lookBits(13);
            if (code1 == EOF) {
                eof = true;
                return false;
            }
            if ((code1 >> 1) == 0x001) {
                break;
            }
            eatBits(1);
        }
        eatBits(12);
        if (encoding > 0) {
            eatBits(1);
            nextLine2D = !(code1 & 1);
        }
    }
    return true;
}

void CCITTFaxStream::addPixels(int a1, int blackPixels)
{
    if (a1 <= codingLine[a0i]) {
        return;
    }
    if (a1 > columns) {
        error(errSyntaxError, static_cast<int>(getPos()), "CCITTFax row is wrong length ({0:d})",
              a1);
        err = true;
        a1 = columns;
    }
    if ((a0i & 1) ^ blackPixels) {
        // Entries rise strictly and end at columns, so a row never needs more than columns + 1
        // of them; checked all the same.
        if (a0i >= columns) {
            err = true;
            return;
        }
        ++a0i;
    }
    codingLine[a0i] = a1;
}

void CCITTFaxStream::addPixelsNeg(int a1, int blackPixels)
{
    if (a1 > codingLine[a0i]) {
        addPixels(a1, blackPixels);
        return;
    }
    if (a1 == codingLine[a0i]) {
        return;
    }
    if (a1 < 0) {
        error(errSyntaxError, static_cast<int>(getPos()), "Invalid CCITTFax code");
        err = true;
        a1 = 0;
    }
    // Step back over the runs that a1 cuts off, keeping the colour of the entry; the first
    // entry is as far back as it goes.
    while (a0i > 0 && a1 <= codingLine[a0i - 1]) {
        a0i = a0i >= 2 ? a0i - 2 : 0;
    }
    codingLine[a0i] = a1;
}
