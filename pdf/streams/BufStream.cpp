#include "pdf/streams/BufStream.h"

#include "pdf/document/base/gmem.h"

BufStream::BufStream(Stream* strA, int bufSizeA)
    : FilterStream(strA), buf(nullptr), bufSize(bufSizeA < 1 ? 1 : bufSizeA)
{
    buf = static_cast<int*>(gmallocn(bufSize, sizeof(int)));
    for (int i = 0; i < bufSize; ++i) {
        buf[i] = EOF;
    }
}

BufStream::~BufStream()
{
    gfree(buf);
    delete str;
}

void BufStream::reset()
{
    str->reset();
    for (int i = 0; i < bufSize; ++i) {
        buf[i] = str->getChar();
    }
}

int BufStream::getChar()
{
    int c = buf[0];
    for (int i = 1; i < bufSize; ++i) {
        buf[i - 1] = buf[i];
    }
    buf[bufSize - 1] = str->getChar();
    return c;
}

int BufStream::lookChar(int idx)
{
    if (idx < 0 || idx >= bufSize) {
        return EOF;
    }
    return buf[idx];
}
