#include "pdf/streams/FileStream.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

FileStream::FileStream(FILE* fA, unsigned int startA, bool limitedA, unsigned int lengthA,
                       Object* dictA)
    : BaseStream(dictA), f(fA), fd(fA ? fileno(fA) : -1), start(startA), limited(limitedA),
      length(lengthA), bufPtr(buf), bufEnd(buf), bufPos(startA)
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
    seekTo(start);
}

void FileStream::close()
{
    // Positioned reads leave the shared handle where it was: nothing to put back.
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
    if (fd < 0) {
        return false;
    }
    ssize_t got;
    do {
        got = pread(fd, buf, n, static_cast<off_t>(bufPos));
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        bufEnd = buf + got;
    }
    return bufPtr < bufEnd;
}

int FileStream::getBlock(char* blk, int size)
{
    return getBlockFromWindow(blk, size, bufPtr, bufEnd, [this] { return fillBuf(); });
}

void FileStream::seekTo(unsigned int pos)
{
    // The window stays valid while the file does not change under the reader, which a
    // document open for reading assumes throughout.
    if (pos >= bufPos && pos - bufPos <= static_cast<unsigned int>(bufEnd - buf)) {
        bufPtr = buf + (pos - bufPos);
        return;
    }
    bufPos = pos;
    bufPtr = bufEnd = buf;
}

void FileStream::setPos(unsigned int pos, int dir)
{
    if (dir >= 0) {
        seekTo(pos);
        return;
    }
    struct stat info;
    off_t size = (fd >= 0 && fstat(fd, &info) == 0) ? info.st_size : 0;
    if (size < 0) {
        size = 0;
    }
    if (static_cast<off_t>(pos) > size) {
        pos = static_cast<unsigned int>(size);
    }
    seekTo(static_cast<unsigned int>(size - static_cast<off_t>(pos)));
}

void FileStream::moveStart(int delta)
{
    start += static_cast<unsigned int>(delta);
    bufPtr = bufEnd = buf;
    bufPos = start;
}
