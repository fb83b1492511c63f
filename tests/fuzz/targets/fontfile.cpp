// Embedded font programs: identification through the memory and stream readers, then the Type 1
// and CFF parsers with every getter, and the writers of both into a sink that only counts.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/fofi/FoFiIdentifier.h"
#include "pdf/fonts/fofi/FoFiType1.h"
#include "pdf/fonts/fofi/FoFiType1C.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void countingSink(void* stream, const char*, int len)
{
    *static_cast<size_t*>(stream) += static_cast<size_t>(len);
}

struct ByteSource {
    const uint8_t* data;
    size_t size;
    size_t pos;

    static int next(void* p)
    {
        ByteSource* src = static_cast<ByteSource*>(p);
        return src->pos < src->size ? src->data[src->pos++] : -1;
    }
};

void exerciseType1(const char* bytes, int len)
{
    FoFiType1* t1 = FoFiType1::make(bytes, len);
    t1->getName();
    if (const char* const* enc = t1->getEncoding()) {
        for (int i = 0; i < 256; ++i) {
            if (enc[i]) {
                volatile size_t n = std::string(enc[i]).size();
                (void)n;
            }
        }
    }
    double m[6];
    t1->getFontMatrix(m);
    const char* newEncoding[256] = {};
    newEncoding[65] = "B";
    newEncoding[66] = "A";
    size_t written = 0;
    t1->writeEncoded(newEncoding, countingSink, &written);
    delete t1;
}

void exerciseCff(const char* bytes, int len)
{
    FoFiType1C* cff = FoFiType1C::make(bytes, len);
    if (!cff) {
        return;
    }
    cff->getName();
    if (const char* const* enc = cff->getEncoding()) {
        for (int i = 0; i < 256; ++i) {
            if (enc[i]) {
                volatile size_t n = std::string(enc[i]).size();
                (void)n;
            }
        }
    }
    int n = cff->getNumGlyphs() < 512 ? cff->getNumGlyphs() : 512;
    for (int gid = -1; gid <= n; ++gid) {
        delete cff->getGlyphName(gid);
        cff->getFDIndex(gid);
    }
    int nCIDs = 0;
    gfree(cff->getCIDToGIDMap(&nCIDs));
    double m[6];
    cff->getFontMatrix(m);
    for (int i = 0; i < cff->getNumFDs(); ++i) {
        cff->getPrivateDict(i);
    }
    char buf[256];
    bool ok = true;
    cff->getString(391, buf, &ok);
    size_t written = 0;
    cff->convertToType1("F", nullptr, true, countingSink, &written);
    int codeMap[300];
    for (int i = 0; i < 300; ++i) {
        codeMap[i] = i % 7 == 3 ? -1 : i;
    }
    cff->convertToCIDType0("F", nullptr, 0, countingSink, &written);
    cff->convertToCIDType0("F", codeMap, 300, countingSink, &written);
    cff->convertToType0("F", nullptr, 0, countingSink, &written);
    delete cff;
}

} // namespace

VC_FUZZ_TARGET(fontfile)(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    int len = static_cast<int>(size);
    try {
        FoFiIdentifier::identifyMem(bytes, len);
        ByteSource src{data, size, 0};
        FoFiIdentifier::identifyStream(&ByteSource::next, &src);
        exerciseType1(bytes, len);
        exerciseCff(bytes, len);
    } catch (const GMemException&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
