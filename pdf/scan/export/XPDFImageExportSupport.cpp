// Safe names, paths, the size cap, the JPEG copy and the row decoder of the image export.
#include "pdf/scan/export/XPDFImageExportInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVSafeFileName.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/export/XPDFImageExport.h"
#include "pdf/streams/ImageStream.h"
#include "pdf/streams/Stream.h"

QVString* xpdfExportMakePath(QVString* folder, const char* name, const char* fallback,
                             const char* middle, int randomLen, const char* extension)
{
    if (!folder) {
        return nullptr;
    }
    char random[33];
    if (randomLen > 32) {
        randomLen = 32;
    }
    if (randomLen == 16) {
        qv_path_get_rand_str(random, randomLen);
    } else {
        qv_get_rand_str(random, randomLen);
    }
    // "IMG_" + name + middle + random + extension must fit in one directory entry.
    size_t fixed = 4 + std::strlen(middle) + size_t(randomLen) + std::strlen(extension);
    size_t budget = fixed < kXPDFExportNameMax ? kXPDFExportNameMax - fixed : 0;
    char safe[kXPDFExportNameMax + 1];
    QVMakeSafeFileName(name, fallback, safe, budget + 1);
    return folder->stringByAppendingFormat("/IMG_%s%s%s%s", safe, middle, random, extension);
}

bool xpdfExportSizeOk(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels > kXPDFExportMaxPixels) {
        QV_LOG("Image too large to export: %d x %d", width, height);
        return false;
    }
    return true;
}

bool xpdfExportCanCopyJPEG(Stream* str, GfxImageColorMap* colorMap)
{
    if (!str || !colorMap || str->getKind() != strDCT || !str->getNextStream()) {
        return false;
    }
    int nComps = colorMap->getNumPixelComps();
    if ((nComps != 1 && nComps != 3) || colorMap->getBits() != 8) {
        return false;
    }
    GfxColorSpace* space = colorMap->getColorSpace();
    if (!space) {
        return false;
    }
    switch (space->getMode()) {
    case csDeviceGray:
    case csCalGray:
    case csDeviceRGB:
    case csCalRGB:
    case csICCBased: // a 1- or 3-component profile: gray or RGB family
        break;
    default:
        return false; // Indexed, Separation, DeviceN, Lab: the samples are not the colours
    }
    for (int i = 0; i < nComps; ++i) {
        if (std::fabs(colorMap->getDecodeLow(i)) > 1e-9 ||
            std::fabs(colorMap->getDecodeHigh(i) - 1.0) > 1e-9) {
            return false;
        }
    }
    return true;
}

namespace {

// The DCT filter's ColorTransform parameter, or -1 when none is given. The DCT filter of an
// image whose outermost stream is JPEG data is the last filter of the dictionary.
int dctColorTransformParam(Stream* str)
{
    Dict* dict = str->getDict();
    if (!dict) {
        return -1;
    }
    Object filter, params, parm;
    dict->lookup("Filter", &filter);
    if (filter.isNull()) {
        filter.free();
        dict->lookup("F", &filter);
    }
    dict->lookup("DecodeParms", &params);
    if (params.isNull()) {
        params.free();
        dict->lookup("DP", &params);
    }
    if (filter.isArray() && params.isArray() && filter.arrayGetLength() > 0) {
        params.arrayGet(filter.arrayGetLength() - 1, &parm);
    } else if (filter.isName()) {
        params.copy(&parm);
    }
    int value = -1;
    if (parm.isDict()) {
        Object ct;
        parm.dictLookup("ColorTransform", &ct);
        if (ct.isInt()) {
            value = ct.getInt();
        }
        ct.free();
    }
    parm.free();
    params.free();
    filter.free();
    return value;
}

// What the markers before the first scan say about the colours of 3-component data.
struct JpegHead {
    bool complete = false; // the first scan header was reached
    bool jfif = false;
    bool adobe = false;
    int comps = 0;
    bool rgbIds = false; // component ids 'R', 'G', 'B'
};

JpegHead scanJpegHead(const unsigned char* p, size_t n)
{
    JpegHead head;
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) {
        return head;
    }
    size_t i = 2;
    while (i + 1 < n) {
        if (p[i] != 0xFF) {
            return head; // not a marker where one must be
        }
        while (i < n && p[i] == 0xFF) {
            ++i; // fill bytes
        }
        if (i >= n) {
            return head;
        }
        unsigned char m = p[i++];
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
            continue; // markers without a length
        }
        if (m == 0xDA) {
            head.complete = true;
            return head;
        }
        if (i + 2 > n) {
            return head;
        }
        size_t len = (size_t(p[i]) << 8) | p[i + 1];
        if (len < 2 || i + len > n) {
            return head;
        }
        const unsigned char* seg = p + i + 2;
        size_t segLen = len - 2;
        if (m == 0xE0 && segLen >= 5 && std::memcmp(seg, "JFIF\0", 5) == 0) {
            head.jfif = true;
        } else if (m == 0xEE && segLen >= 12 && std::memcmp(seg, "Adobe", 5) == 0) {
            head.adobe = true;
        } else if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC && segLen >= 6) {
            head.comps = seg[5];
            head.rgbIds = head.comps == 3 && segLen >= 6 + 9 && seg[6] == 'R' && seg[9] == 'G' &&
                          seg[12] == 'B';
        }
        i += len;
    }
    return head;
}

// Whether a JPEG reader shows the colours the PDF decoder makes: both follow an Adobe marker;
// without one, the reader assumes YCbCr unless the ids say R, G, B and there is no JFIF marker,
// while the PDF may state the transform outright.
bool sameColourTransform(const JpegHead& head, int param)
{
    if (head.comps != 3 || head.adobe || param < 0) {
        return true;
    }
    bool readerTransforms = head.jfif || !head.rgbIds;
    return readerTransforms == (param != 0);
}

// The markers before the first scan fit in this many bytes in every file seen; data whose
// first scan starts later is decoded rather than copied when its colours are in question.
constexpr size_t kJpegHeadBytes = 256 * 1024;

} // namespace

XPDFJpegCopyResult xpdfExportCopyJPEG(Stream* str, const char* path, bool checkColours)
{
    Stream* encoded = str ? str->getNextStream() : nullptr;
    if (!encoded) {
        return xpdfJpegCopyFailed;
    }
    const int param = checkColours ? dctColorTransformParam(str) : -1;
    FILE* f = qv_fopen_utf8(path, "wb");
    if (!f) {
        return xpdfJpegCopyFailed;
    }
    bool ok = true;
    uint64_t total = 0;
    std::vector<unsigned char> head;
    char block[16384];
    encoded->reset();
    for (;;) {
        int n = encoded->getBlock(block, static_cast<int>(sizeof block));
        if (n <= 0) {
            break;
        }
        if (param >= 0 && head.size() < kJpegHeadBytes) {
            size_t take = std::min(size_t(n), kJpegHeadBytes - head.size());
            head.insert(head.end(), block, block + take);
        }
        total += uint64_t(n);
        if (total > kXPDFExportMaxCopyBytes ||
            std::fwrite(block, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
            ok = false;
            break;
        }
    }
    encoded->close();
    if (std::fclose(f) != 0 || total == 0) {
        ok = false;
    }
    XPDFJpegCopyResult result = ok ? xpdfJpegCopied : xpdfJpegCopyFailed;
    if (ok && param >= 0) {
        JpegHead parsed = scanJpegHead(head.data(), head.size());
        if (!parsed.complete || !sameColourTransform(parsed, param)) {
            result = xpdfJpegCopyOtherColours;
        }
    }
    if (result != xpdfJpegCopied) {
        qv_unlink_utf8(path);
    }
    return result;
}

bool xpdfExportDecodeRows(Stream* str, int width, int height, GfxImageColorMap* colorMap,
                          int outComps, unsigned char* pixels)
{
    int nComps = colorMap->getNumPixelComps();
    int bits = colorMap->getBits();
    size_t rowBytes = size_t(width) * size_t(outComps);
    ImageStream* reader = nullptr;
    try {
        reader = new ImageStream(str, width, nComps, bits);
    } catch (GMemException&) {
        return false;
    } catch (std::bad_alloc&) {
        return false;
    }
    bool ok = true;
    try {
        reader->reset();
        bool ended = false;
        for (int y = 0; y < height; ++y) {
            unsigned char* out = pixels + size_t(y) * rowBytes;
            unsigned char* line = ended ? nullptr : reader->getLine();
            if (!line) {
                // The data ended early: the rest of the picture is black.
                ended = true;
                std::memset(out, 0, rowBytes);
            } else if (outComps == 3) {
                colorMap->getRGBByteLine(line, out, width);
            } else {
                colorMap->getGrayByteLine(line, out, width);
            }
        }
    } catch (GMemException&) {
        ok = false;
    } catch (std::bad_alloc&) {
        ok = false;
    }
    delete reader;
    return ok;
}
