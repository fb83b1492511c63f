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
        n = c + 1;
        // A source that ends inside a literal run leaves -1 in the missing bytes (255).
        for (int i = 0; i < n; ++i) {
            buf[i] = static_cast<char>(str->getChar());
        }
    } else {
        n = 0x101 - c;
        std::memset(buf, str->getChar(), static_cast<size_t>(n));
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
