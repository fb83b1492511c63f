// TrueType and OpenType programs: the parser, every lookup, the PostScript forms and the
// repaired file, written into a sink that only counts.
#include <cstddef>
#include <cstdint>
#include <new>

#include "pdf/document/base/gmem.h"
#include "pdf/fonts/fofi/FoFiTrueType.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void countingSink(void* stream, const char*, int len)
{
    *static_cast<size_t*>(stream) += static_cast<size_t>(len);
}

} // namespace

VC_FUZZ_TARGET(truetype)(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) {
        return 0;
    }
    try {
        FoFiTrueType* ff =
            FoFiTrueType::make(reinterpret_cast<const char*>(data), static_cast<int>(size));
        if (!ff) {
            return 0;
        }
        ff->getName();
        ff->getEmbeddingRights();
        int codeToGID[256];
        for (int i = 0; i < ff->getNumCmaps(); ++i) {
            ff->getCmapPlatform(i);
            ff->getCmapEncoding(i);
            for (unsigned int code :
                 {0u, 0x20u, 0x41u, 0xffu, 0x100u, 0x4e00u, 0xf041u, 0xfffeu, 0xffffu, 0x10000u}) {
                ff->mapCodeToGID(i, code);
            }
        }
        int cmap = ff->getNumCmaps() > 0 ? 0 : -1;
        for (int c = 0; c < 256; ++c) {
            codeToGID[c] = ff->mapCodeToGID(cmap, static_cast<unsigned int>(c));
        }
        for (const char* name : {".notdef", "space", "A", "uni0041", "null", "CR"}) {
            ff->mapNameToGID(name);
        }
        int nCIDs = 0;
        gfree(ff->getCIDToGIDMap(&nCIDs));
        double m[6] = {0.001, 0, 0, 0.001, 0, 0};
        ff->getFontMatrix(m);
        size_t written = 0;
        ff->convertToType42("F", nullptr, codeToGID, countingSink, &written);
        ff->convertToCIDType2("F", nullptr, 0, true, countingSink, &written);
        ff->convertToCIDType2("F", codeToGID, 256, false, countingSink, &written);
        ff->convertToType0("F", nullptr, 0, true, countingSink, &written);
        ff->convertToType1("F", nullptr, true, countingSink, &written);
        ff->convertToType0("F", nullptr, 0, countingSink, &written);
        ff->writeTTF(countingSink, &written);
        ff->writeTTF(countingSink, &written, "Renamed", codeToGID);
        delete ff;
    } catch (const GMemException&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
