#include "pdf/streams/EmbedStream.h"

#include "pdf/document/base/Error.h"

EmbedStream::EmbedStream(Stream* strA, Object* dictA, bool limitedA, unsigned int lengthA)
    : BaseStream(dictA), str(strA), limited(limitedA), length(lengthA)
{ }

EmbedStream::~EmbedStream()
{ }

Stream* EmbedStream::makeSubStream(unsigned int, bool, unsigned int, Object*)
{
    error(errInternal, -1, "Called makeSubStream() on EmbedStream");
    return nullptr;
}

int EmbedStream::getChar()
{
    if (limited && !length) {
        return EOF;
    }
    --length;
    return str->getChar();
}

int EmbedStream::lookChar()
{
    if (limited && !length) {
        return EOF;
    }
    return str->lookChar();
}

int EmbedStream::getBlock(char* blk, int size)
{
    if (size <= 0) {
        return 0;
    }
    if (limited && length < static_cast<unsigned int>(size)) {
        size = static_cast<int>(length);
    }
    int n = str->getBlock(blk, size);
    length -= static_cast<unsigned int>(n);
    return n;
}

void EmbedStream::setPos(unsigned int, int)
{
    error(errInternal, -1, "Called setPos() on EmbedStream");
}

unsigned int EmbedStream::getStart()
{
    error(errInternal, -1, "Called getStart() on EmbedStream");
    return 0;
}

void EmbedStream::moveStart(int)
{
    error(errInternal, -1, "Called moveStart() on EmbedStream");
}
