#include "pdf/streams/encoders/ASCIIHexEncoder.h"

ASCIIHexEncoder::ASCIIHexEncoder(Stream* strA)
    : EncoderStream(strA), bufPtr(buf), bufEnd(buf), lineLen(0), eof(false)
{ }

void ASCIIHexEncoder::reset()
{
    str->reset();
    bufPtr = bufEnd = buf;
    lineLen = 0;
    eof = false;
}

bool ASCIIHexEncoder::fillBuf()
{
    static const char digits[] = "0123456789abcdef";
    if (eof) {
        return false;
    }
    bufPtr = bufEnd = buf;
    int c = str->getChar();
    if (c == EOF) {
        *bufEnd++ = '>';
        eof = true;
        return true;
    }
    if (lineLen >= 64) {
        *bufEnd++ = '\n';
        lineLen = 0;
    }
    *bufEnd++ = digits[(c >> 4) & 0x0f];
    *bufEnd++ = digits[c & 0x0f];
    lineLen += 2;
    return true;
}
