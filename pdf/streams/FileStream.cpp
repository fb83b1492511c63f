#include "pdf/streams/FileStream.h"

#include <sys/types.h>

FileStream::FileStream(FILE* fA, unsigned int startA, bool limitedA, unsigned int lengthA,
                       Object* dictA)
    : BaseStream(dictA), f(fA), start(startA), limited(limitedA), length(lengthA), bufPtr(buf),
      bufEnd(buf), bufPos(startA), savePos(0), saved(false)
{ }

FileStream::~FileStream()
{
    close();
}

Stream* FileStream::makeSubStream(unsigned int startA, bool limitedA, unsigned int lengthA,
                                  Object* dictA)
{
    return new FileStream(f, startA, limitedA, lengthA, dictA);
}

void FileStream::reset()
{
    savePos = static_cast<unsigned int>(ftello(f));
    fseeko(f, static_cast<off_t>(start), SEEK_SET);
    saved = true;
    bufPtr = bufEnd = buf;
    bufPos = start;
}

void FileStream::close()
{
    if (saved) {
        fseeko(f, static_cast<off_t>(savePos), SEEK_SET);
        saved = false;
    }
}

bool FileStream::fillBuf()
{
    bufPos += static_cast<unsigned int>(bufEnd - buf);
    bufPtr = bufEnd = buf;
    unsigned int end = start + length;
    if (limited && bufPos >= end) {
        return false;
    }
    size_t n = kBufSize;
    if (limited && end - bufPos < static_cast<unsigned int>(kBufSize)) {
        n = end - bufPos;
    }
    n = fread(buf, 1, n, f);
    bufEnd = buf + n;
    return bufPtr < bufEnd;
}

int FileStream::getBlock(char* blk, int size)
{
    return getBlockFromWindow(blk, size, bufPtr, bufEnd, [this] { return fillBuf(); });
}

void FileStream::setPos(unsigned int pos, int dir)
{
    if (dir >= 0) {
        fseeko(f, static_cast<off_t>(pos), SEEK_SET);
        bufPos = pos;
    } else {
        fseeko(f, 0, SEEK_END);
        off_t size = ftello(f);
        if (size < 0) {
            size = 0;
        }
        if (static_cast<off_t>(pos) > size) {
            pos = static_cast<unsigned int>(size);
        }
        fseeko(f, -static_cast<off_t>(pos), SEEK_END);
        bufPos = static_cast<unsigned int>(ftello(f));
    }
    bufPtr = bufEnd = buf;
}

void FileStream::moveStart(int delta)
{
    start += static_cast<unsigned int>(delta);
    bufPtr = bufEnd = buf;
    bufPos = start;
}
