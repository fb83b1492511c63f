#include "pdf/streams/encoders/RunLengthEncoder.h"

#include <cstring>

RunLengthEncoder::RunLengthEncoder(Stream* strA)
    : EncoderStream(strA), bufPtr(buf), bufEnd(buf), nextEnd(buf), eof(false)
{ }

void RunLengthEncoder::reset()
{
    str->reset();
    bufPtr = bufEnd = nextEnd = buf;
    eof = false;
}

bool RunLengthEncoder::fillBuf()
{
    if (eof) {
        return false;
    }
    // Bytes read ahead by the previous group (at most two) start this one.
    int ahead = static_cast<int>(nextEnd - bufEnd);
    int c1, c2;
    if (ahead >= 1) {
        c1 = bufEnd[0] & 0xff;
    } else {
        c1 = str->getChar();
        if (c1 == EOF) {
            eof = true;
            return false;
        }
    }
    if (ahead >= 2) {
        c2 = bufEnd[1] & 0xff;
    } else {
        c2 = str->getChar();
    }
    if (c2 == EOF) {
        buf[0] = 0;
        buf[1] = static_cast<char>(c1);
        bufPtr = buf;
        bufEnd = nextEnd = buf + 2;
        eof = true;
        return true;
    }

    int c = EOF;
    if (c1 == c2) {
        int n = 2;
        while (n < 128 && (c = str->getChar()) == c1) {
            ++n;
        }
        buf[0] = static_cast<char>(257 - n);
        buf[1] = static_cast<char>(c1);
        bufEnd = buf + 2;
        nextEnd = bufEnd;
        if (n < 128 && c != EOF) {
            *nextEnd++ = static_cast<char>(c);
        }
    } else {
        buf[1] = static_cast<char>(c1);
        buf[2] = static_cast<char>(c2);
        int n = 2;
        bool pair = false;
        while (n < 128) {
            c = str->getChar();
            if (c == EOF) {
                break;
            }
            buf[++n] = static_cast<char>(c);
            if (c == (buf[n - 1] & 0xff)) {
                pair = true;
                break;
            }
        }
        if (pair) {
            // The two equal bytes start the next group as a run.
            buf[0] = static_cast<char>(n - 3);
            bufEnd = buf + n - 1;
            nextEnd = buf + n + 1;
        } else {
            buf[0] = static_cast<char>(n - 1);
            bufEnd = nextEnd = buf + n + 1;
        }
    }
    bufPtr = buf;
    return true;
}
