#include "pdf/streams/RunLengthStream.h"

#include "pdf/document/base/GString.h"

RunLengthStream::RunLengthStream(Stream* strA)
    : FilterStream(strA), buf{}, bufPtr(buf), bufEnd(buf), eof(false)
{ }

RunLengthStream::~RunLengthStream()
{
    delete str;
}

void RunLengthStream::reset()
{
    str->reset();
    bufPtr = bufEnd = buf;
    eof = false;
}

int RunLengthStream::getBlock(char* blk, int size)
{
    return getBlockFromWindow(blk, size, bufPtr, bufEnd, [this] { return fillBuf(); });
}

bool RunLengthStream::fillBuf()
{
    if (eof) {
        return false;
    }
    int c = str->getChar();
    if (c == 0x80 || c == EOF) {
        eof = true;
        return false;
    }
    int n;
    if (c < 0x80) {
        // A literal run cut short by the end of the source ends with the source: the bytes
        // that are there, nothing made up for the missing ones.
        const int want = c + 1;
        n = 0;
        while (n < want) {
            const int b = str->getChar();
            if (b == EOF) {
                eof = true;
                break;
            }
            buf[n++] = static_cast<char>(b);
        }
    } else {
        // A repeat run whose byte is missing delivers nothing.
        const int b = str->getChar();
        if (b == EOF) {
            eof = true;
            return false;
        }
        n = 0x101 - c;
        std::memset(buf, b, static_cast<size_t>(n));
    }
    if (n == 0) {
        return false;
    }
    bufPtr = buf;
    bufEnd = buf + n;
    return true;
}

GString* RunLengthStream::getPSFilter(int psLevel, const char* indent)
{
    if (psLevel < 2) {
        return nullptr;
    }
    GString* s = str->getPSFilter(psLevel, indent);
    if (!s) {
        return nullptr;
    }
    s->append(indent)->append("/RunLengthDecode filter\n");
    return s;
}

bool RunLengthStream::isBinary(bool)
{
    return str->isBinary(true);
}
