#include "pdf/streams/MemStream.h"

#include <cstring>

MemStream::MemStream(char* bufA, unsigned int startA, unsigned int lengthA, Object* dictA)
    : BaseStream(dictA), buf(bufA), start(startA), length(lengthA), bufEnd(bufA + startA + lengthA),
      bufPtr(bufA + startA)
{ }

MemStream::~MemStream()
{ }

Stream* MemStream::makeSubStream(unsigned int startA, bool limitedA, unsigned int lengthA,
                                 Object* dictA)
{
    // Sums in 64 bits: a start or length from a file must not wrap past the parent's end.
    unsigned long long end = static_cast<unsigned long long>(start) + length;
    unsigned long long subStart = startA;
    if (subStart < start || subStart > end) {
        subStart = end;
    }
    unsigned long long subLength = end - subStart;
    if (limitedA && lengthA < subLength) {
        subLength = lengthA;
    }
    return new MemStream(buf, static_cast<unsigned int>(subStart),
                         static_cast<unsigned int>(subLength), dictA);
}

void MemStream::reset()
{
    bufPtr = buf + start;
}

int MemStream::getBlock(char* blk, int size)
{
    if (size <= 0) {
        return 0;
    }
    long long avail = bufEnd - bufPtr;
    int n = avail < size ? static_cast<int>(avail) : size;
    if (n > 0) {
        std::memcpy(blk, bufPtr, static_cast<size_t>(n));
        bufPtr += n;
    }
    return n;
}

void MemStream::setPos(unsigned int pos, int dir)
{
    long long lo = start;
    long long hi = static_cast<long long>(start) + length;
    long long i = dir >= 0 ? static_cast<long long>(pos) : hi - static_cast<long long>(pos);
    if (i < lo) {
        i = lo;
    } else if (i > hi) {
        i = hi;
    }
    bufPtr = buf + i;
}

void MemStream::moveStart(int delta)
{
    // Kept within the data: the start never leaves the buffer this stream was given.
    long long d = delta;
    if (d > static_cast<long long>(length)) {
        d = length;
    } else if (d < -static_cast<long long>(start)) {
        d = -static_cast<long long>(start);
    }
    start = static_cast<unsigned int>(static_cast<long long>(start) + d);
    length = static_cast<unsigned int>(static_cast<long long>(length) - d);
    bufPtr = buf + start;
}
