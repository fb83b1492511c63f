#include "pdf/streams/encoders/FixedLengthEncoder.h"

FixedLengthEncoder::FixedLengthEncoder(Stream* strA, int lengthA)
    : EncoderStream(strA), length(lengthA), count(0)
{ }

void FixedLengthEncoder::reset()
{
    str->reset();
    count = 0;
}

int FixedLengthEncoder::getChar()
{
    if (length >= 0 && count >= length) {
        return EOF;
    }
    int c = str->getChar();
    if (c != EOF) {
        ++count;
    }
    return c;
}

int FixedLengthEncoder::lookChar()
{
    // Past the limit the next byte is not ours to show.
    if (length >= 0 && count >= length) {
        return EOF;
    }
    return str->lookChar();
}

bool FixedLengthEncoder::isBinary(bool)
{
    return str->isBinary(true);
}
