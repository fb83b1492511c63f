#include "pdf/streams/Stream.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"

Stream::Stream() : ref(1)
{ }

Stream::~Stream()
{ }

void Stream::close()
{ }

int Stream::getRawChar()
{
    error(errInternal, -1, "Called getRawChar() on non-predictor stream");
    return EOF;
}

int Stream::getBlock(char* blk, int size)
{
    int n = 0;
    while (n < size) {
        int c = getChar();
        if (c == EOF) {
            break;
        }
        blk[n++] = static_cast<char>(c);
    }
    return n;
}

char* Stream::getLine(char* buf, int size)
{
    if (lookChar() == EOF || size < 1) {
        return nullptr;
    }
    int i = 0;
    while (i < size - 1) {
        int c = getChar();
        if (c == EOF || c == '\n') {
            break;
        }
        if (c == '\r') {
            if (lookChar() == '\n') {
                getChar();
            }
            break;
        }
        buf[i++] = static_cast<char>(c);
    }
    buf[i] = '\0';
    return buf;
}

GString* Stream::getPSFilter(int, const char*)
{
    return new GString();
}

bool Stream::isEncoder()
{
    return false;
}

void Stream::getImageParams(int*, StreamColorSpaceMode*)
{ }

Stream* Stream::getNextStream()
{
    return nullptr;
}
