#include "pdf/fonts/fofi/FoFiBase.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/core/QVCLocale.h"
#include "pdf/document/base/gfile.h"
#include "pdf/document/base/gmem.h"

FoFiBase::FoFiBase(const char* dataA, int lengthA, bool ownsBufferA)
    : bufferToFree(const_cast<char*>(dataA)), data(reinterpret_cast<const unsigned char*>(dataA)),
      length(lengthA < 0 ? 0 : lengthA), ownsBuffer(ownsBufferA)
{ }

FoFiBase::~FoFiBase()
{
    if (ownsBuffer) {
        gfree(bufferToFree);
    }
}

char* FoFiBase::readFile(const char* fileName, int* fileLen)
{
    FILE* f = fopen(fileName, "rb");
    if (!f) {
        f = xpdf_fopen_utf8(fileName, "rb");
    }
    if (!f) {
        return nullptr;
    }
    char* buf = nullptr;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) {
        size = ftell(f);
    }
    // The length of a program is a signed 32-bit count; an empty file holds no program.
    if (size <= 0 || size > INT_MAX || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return nullptr;
    }
    try {
        buf = static_cast<char*>(gmalloc(static_cast<int>(size)));
    } catch (const GMemException&) {
        fclose(f);
        return nullptr;
    }
    if (fread(buf, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
        gfree(buf);
        fclose(f);
        return nullptr;
    }
    fclose(f);
    *fileLen = static_cast<int>(size);
    return buf;
}

int FoFiBase::getS8(int pos, bool* ok) const
{
    int x = getU8(pos, ok);
    return x & 0x80 ? x - 0x100 : x;
}

int FoFiBase::getU8(int pos, bool* ok) const
{
    if (pos < 0 || pos >= length) {
        *ok = false;
        return 0;
    }
    return data[pos];
}

int FoFiBase::getS16BE(int pos, bool* ok) const
{
    int x = getU16BE(pos, ok);
    return x & 0x8000 ? x - 0x10000 : x;
}

int FoFiBase::getU16BE(int pos, bool* ok) const
{
    if (pos < 0 || pos > INT_MAX - 1 || pos + 1 >= length) {
        *ok = false;
        return 0;
    }
    return (data[pos] << 8) | data[pos + 1];
}

int FoFiBase::getS32BE(int pos, bool* ok) const
{
    return static_cast<int32_t>(getU32BE(pos, ok));
}

unsigned int FoFiBase::getU32BE(int pos, bool* ok) const
{
    if (pos < 0 || pos > INT_MAX - 3 || pos + 3 >= length) {
        *ok = false;
        return 0;
    }
    return (static_cast<unsigned int>(data[pos]) << 24) | (data[pos + 1] << 16) |
           (data[pos + 2] << 8) | data[pos + 3];
}

unsigned int FoFiBase::getU32LE(int pos, bool* ok) const
{
    if (pos < 0 || pos > INT_MAX - 3 || pos + 3 >= length) {
        *ok = false;
        return 0;
    }
    return (static_cast<unsigned int>(data[pos + 3]) << 24) | (data[pos + 2] << 16) |
           (data[pos + 1] << 8) | data[pos];
}

unsigned int FoFiBase::getUVarBE(int pos, int size, bool* ok) const
{
    if (size <= 0) {
        return 0;
    }
    if (size > 4 || pos < 0 || pos > INT_MAX - 1 - size || pos + size > length) {
        *ok = false;
        return 0;
    }
    unsigned int x = 0;
    for (int i = 0; i < size; ++i) {
        x = (x << 8) | data[pos + i];
    }
    return x;
}

bool FoFiBase::checkRegion(int pos, int size) const
{
    return pos >= 0 && size >= 0 && static_cast<int64_t>(pos) + size <= length;
}

double FoFiBase::parseReal(const char* s)
{
    return strtod_l(s, nullptr, qv_c_locale());
}

int FoFiBase::clampToInt(double x)
{
    if (std::isnan(x)) {
        return 0;
    }
    if (x >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (x <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(x);
}
