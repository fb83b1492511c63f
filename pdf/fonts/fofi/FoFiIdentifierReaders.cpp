// The three byte sources of FoFiIdentifier: a buffer, a file and a forward-only stream.
#include <climits>
#include <cstring>

#include "pdf/document/base/gfile.h"
#include "pdf/fonts/fofi/FoFiIdentifier.h"

namespace {

// Requests larger than the window, negative, or reaching past INT_MAX are refused by both
// window readers.
bool requestFits(int pos, int n)
{
    return pos >= 0 && n >= 0 && n <= kFoFiReaderWindow && pos <= INT_MAX - kFoFiReaderWindow;
}

unsigned int bigEndian(const unsigned char* p, int n)
{
    unsigned int x = 0;
    for (int i = 0; i < n; ++i) {
        x = (x << 8) | p[i];
    }
    return x;
}

unsigned int littleEndian32(const unsigned char* p)
{
    return (static_cast<unsigned int>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
}

} // namespace

//------------------------------------------------------------------------
// MemReader
//------------------------------------------------------------------------

MemReader* MemReader::make(const char* bufA, int lenA)
{
    return new MemReader(bufA, lenA);
}

MemReader::MemReader(const char* bufA, int lenA)
    : buf(reinterpret_cast<const unsigned char*>(bufA)), len(bufA && lenA > 0 ? lenA : 0)
{ }

bool MemReader::has(int pos, int n) const
{
    return pos >= 0 && n >= 0 && len >= n && pos <= len - n;
}

int MemReader::getByte(int pos)
{
    return has(pos, 1) ? buf[pos] : -1;
}

bool MemReader::getU16BE(int pos, int* val)
{
    if (!has(pos, 2)) {
        return false;
    }
    *val = static_cast<int>(bigEndian(buf + pos, 2));
    return true;
}

bool MemReader::getU32BE(int pos, unsigned int* val)
{
    if (!has(pos, 4)) {
        return false;
    }
    *val = bigEndian(buf + pos, 4);
    return true;
}

bool MemReader::getU32LE(int pos, unsigned int* val)
{
    if (!has(pos, 4)) {
        return false;
    }
    *val = littleEndian32(buf + pos);
    return true;
}

bool MemReader::getUVarBE(int pos, int size, unsigned int* val)
{
    if (size < 1 || size > 4 || !has(pos, size)) {
        return false;
    }
    *val = bigEndian(buf + pos, size);
    return true;
}

bool MemReader::cmp(int pos, const char* s)
{
    size_t n = strlen(s);
    if (n > static_cast<size_t>(INT_MAX) || !has(pos, static_cast<int>(n))) {
        return false;
    }
    return memcmp(buf + pos, s, n) == 0;
}

//------------------------------------------------------------------------
// FileReader
//------------------------------------------------------------------------

FileReader* FileReader::make(const char* fileName)
{
    FILE* fA = fopen(fileName, "rb");
    if (!fA) {
        fA = xpdf_fopen_utf8(fileName, "rb");
    }
    if (!fA) {
        return nullptr;
    }
    return new FileReader(fA);
}

FileReader::FileReader(FILE* fA) : f(fA), bufPos(0), bufLen(0)
{ }

FileReader::~FileReader()
{
    fclose(f);
}

bool FileReader::fillBuf(int pos, int n)
{
    if (!requestFits(pos, n)) {
        return false;
    }
    if (pos >= bufPos && pos + n <= bufPos + bufLen) {
        return true;
    }
    if (fseek(f, pos, SEEK_SET) != 0) {
        return false;
    }
    bufPos = pos;
    bufLen = static_cast<int>(fread(buf, 1, kFoFiReaderWindow, f));
    return bufLen >= n;
}

int FileReader::getByte(int pos)
{
    return fillBuf(pos, 1) ? buf[pos - bufPos] : -1;
}

bool FileReader::getU16BE(int pos, int* val)
{
    if (!fillBuf(pos, 2)) {
        return false;
    }
    *val = static_cast<int>(bigEndian(buf + (pos - bufPos), 2));
    return true;
}

bool FileReader::getU32BE(int pos, unsigned int* val)
{
    if (!fillBuf(pos, 4)) {
        return false;
    }
    *val = bigEndian(buf + (pos - bufPos), 4);
    return true;
}

bool FileReader::getU32LE(int pos, unsigned int* val)
{
    if (!fillBuf(pos, 4)) {
        return false;
    }
    *val = littleEndian32(buf + (pos - bufPos));
    return true;
}

bool FileReader::getUVarBE(int pos, int size, unsigned int* val)
{
    if (size < 1 || size > 4 || !fillBuf(pos, size)) {
        return false;
    }
    *val = bigEndian(buf + (pos - bufPos), size);
    return true;
}

bool FileReader::cmp(int pos, const char* s)
{
    size_t n = strlen(s);
    if (n > static_cast<size_t>(kFoFiReaderWindow) || !fillBuf(pos, static_cast<int>(n))) {
        return false;
    }
    return memcmp(buf + (pos - bufPos), s, n) == 0;
}

//------------------------------------------------------------------------
// StreamReader
//------------------------------------------------------------------------

StreamReader* StreamReader::make(int (*getCharA)(void* data), void* dataA)
{
    return new StreamReader(getCharA, dataA);
}

StreamReader::StreamReader(int (*getCharA)(void* data), void* dataA)
    : getChar(getCharA), data(dataA), bufPos(0), bufLen(0)
{ }

bool StreamReader::fillBuf(int pos, int n)
{
    // The source only goes forward: bytes before the window are gone.
    if (!requestFits(pos, n) || pos < bufPos) {
        return false;
    }
    if (pos + n > bufPos + kFoFiReaderWindow) {
        if (pos < bufPos + bufLen) {
            int keep = bufLen - (pos - bufPos);
            memmove(buf, buf + (pos - bufPos), keep);
            bufLen = keep;
            bufPos = pos;
        } else {
            bufPos += bufLen;
            bufLen = 0;
            while (bufPos < pos) {
                if (getChar(data) < 0) {
                    return false;
                }
                ++bufPos;
            }
        }
    }
    while (bufPos + bufLen < pos + n) {
        int c = getChar(data);
        if (c < 0) {
            return false;
        }
        buf[bufLen++] = static_cast<unsigned char>(c);
    }
    return true;
}

int StreamReader::getByte(int pos)
{
    return fillBuf(pos, 1) ? buf[pos - bufPos] : -1;
}

bool StreamReader::getU16BE(int pos, int* val)
{
    if (!fillBuf(pos, 2)) {
        return false;
    }
    *val = static_cast<int>(bigEndian(buf + (pos - bufPos), 2));
    return true;
}

bool StreamReader::getU32BE(int pos, unsigned int* val)
{
    if (!fillBuf(pos, 4)) {
        return false;
    }
    *val = bigEndian(buf + (pos - bufPos), 4);
    return true;
}

bool StreamReader::getU32LE(int pos, unsigned int* val)
{
    if (!fillBuf(pos, 4)) {
        return false;
    }
    *val = littleEndian32(buf + (pos - bufPos));
    return true;
}

bool StreamReader::getUVarBE(int pos, int size, unsigned int* val)
{
    if (size < 1 || size > 4 || !fillBuf(pos, size)) {
        return false;
    }
    *val = bigEndian(buf + (pos - bufPos), size);
    return true;
}

bool StreamReader::cmp(int pos, const char* s)
{
    size_t n = strlen(s);
    if (n > static_cast<size_t>(kFoFiReaderWindow) || !fillBuf(pos, static_cast<int>(n))) {
        return false;
    }
    return memcmp(buf + (pos - bufPos), s, n) == 0;
}
