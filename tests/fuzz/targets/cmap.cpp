// ToUnicode CMaps and embedded encoding CMaps from the same bytes. The first byte chooses the
// code width of the ToUnicode map and whether the embedded CMap names a collection whose
// CMap files a usecmap can reach; the rest is the CMap text. Each map is then asked about codes
// made of the input's own bytes.
#include <climits>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/document/maps/CMap.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

constexpr int kMaxLookups = 4096;

volatile unsigned sink;

} // namespace

VC_FUZZ_TARGET(cmap)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size < 1 || size > INT_MAX / 2) {
        return 0;
    }
    const uint8_t mode = data[0];
    std::vector<char> text(data + 1, data + size);
    const int len = static_cast<int>(text.size());

    GString buf(text.data(), len);
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&buf, (mode & 1) ? 16 : 8);
    if (ctu) {
        Unicode u[8];
        for (int i = 0; i + 1 < len && i < kMaxLookups; ++i) {
            CharCode c = (mode & 1) ? (static_cast<unsigned char>(text[i]) << 8) |
                                          static_cast<unsigned char>(text[i + 1])
                                    : static_cast<unsigned char>(text[i]);
            sink = ctu->mapToUnicode(c, u, 8) ? u[0] : 0;
        }
        ctu->decRefCnt();
    }

    GString* collection = new GString((mode & 2) ? "Adobe-Japan1" : "Adobe-Identity");
    MemStream* str = new MemStream(text.data(), 0, static_cast<unsigned int>(len), nullptr);
    CMap_pdf* cmap = CMap_pdf::parse(nullptr, collection, str);
    delete str;
    delete collection;
    if (cmap) {
        int pos = 0;
        for (int n = 0; pos < len && n < kMaxLookups; ++n) {
            CharCode c = 0;
            int used = 0;
            sink = cmap->getCID(text.data() + pos, len - pos, &c, &used);
            pos += used > 0 ? used : 1;
        }
        cmap->decRefCnt();
    }
    return 0;
}
