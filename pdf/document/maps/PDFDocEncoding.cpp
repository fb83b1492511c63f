#include "pdf/document/maps/PDFDocEncoding.h"

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"

namespace {

struct EncodingTable {
    Unicode map[256];
    constexpr EncodingTable() : map()
    {
        for (int i = 0; i < 256; ++i) {
            map[i] = static_cast<Unicode>(i);
        }
        // 0x18..0x1F: spacing accents.
        const Unicode accents[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
        for (int i = 0; i < 8; ++i) {
            map[0x18 + i] = accents[i];
        }
        // 0x80..0x9E: punctuation, ligatures and Latin letters missing from Latin-1.
        const Unicode high[31] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
                                  0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
                                  0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
                                  0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E};
        for (int i = 0; i < 31; ++i) {
            map[0x80 + i] = high[i];
        }
        map[0x7F] = 0;
        map[0x9F] = 0;
        map[0xA0] = 0x20AC;
        map[0xAD] = 0;
    }
};

constexpr EncodingTable kTable;

} // namespace

const Unicode pdfDocEncoding[256] = {
#define R(i) kTable.map[i]
#define R8(i) R(i), R(i + 1), R(i + 2), R(i + 3), R(i + 4), R(i + 5), R(i + 6), R(i + 7)
#define R64(i)                                                                                     \
    R8(i), R8(i + 8), R8(i + 16), R8(i + 24), R8(i + 32), R8(i + 40), R8(i + 48), R8(i + 56)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R8
#undef R
};

Unicode* decodePDFTextString(GString* s, int* length)
{
    *length = 0;
    if (!s || s->getLength() <= 0) {
        return nullptr;
    }
    int n = s->getLength();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s->getCString());
    Unicode* u;
    int len;
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        len = (n - 2) / 2;
        if (len == 0) {
            return nullptr;
        }
        u = static_cast<Unicode*>(gmallocn(len, sizeof(Unicode)));
        for (int i = 0; i < len; ++i) {
            u[i] = (static_cast<Unicode>(p[2 + 2 * i]) << 8) | p[3 + 2 * i];
        }
    } else {
        len = n;
        u = static_cast<Unicode*>(gmallocn(len, sizeof(Unicode)));
        for (int i = 0; i < len; ++i) {
            u[i] = pdfDocEncoding[p[i]];
        }
    }
    *length = len;
    return u;
}
