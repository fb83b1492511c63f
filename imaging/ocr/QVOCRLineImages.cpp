#include "imaging/ocr/QVOCRLineImages.h"

#include <dlfcn.h>
#include <leptonica/allheaders.h>

#include "foundation/core/QVLog.h"

namespace {

thread_local bool tStoreLineImages = false;

// A pix's special field set to 10 + n asks the image library's PNG writer for zlib level n;
// level 0 stores.
constexpr l_int32 kStoredPNG = 10;

using WriteMem = l_ok (*)(l_uint8**, size_t*, PIX*, l_int32);

// The image library's own function, which this library's definition below stands before.
WriteMem libraryWriteMem()
{
    static const WriteMem found = [] {
        auto* f = reinterpret_cast<WriteMem>(dlsym(RTLD_NEXT, "pixWriteMem"));
        if (f == nullptr) {
            QV_LOG("QVOCRStoredLineImages: the image library's pixWriteMem was not found");
        }
        return f;
    }();
    return found;
}

} // namespace

QVOCRStoredLineImages::QVOCRStoredLineImages() : previous_(tStoreLineImages)
{
    tStoreLineImages = true;
}

QVOCRStoredLineImages::~QVOCRStoredLineImages()
{
    tStoreLineImages = previous_;
}

bool QVOCRStoredLineImages::active()
{
    return tStoreLineImages;
}

// The engine calls the image library through the dynamic loader, which finds this definition
// first: this library is loaded ahead of the image library it depends on.
extern "C" __attribute__((visibility("default"))) l_ok pixWriteMem(l_uint8** pdata, size_t* psize,
                                                                   PIX* pix, l_int32 format)
{
    if (tStoreLineImages && format == IFF_PNG && pix != nullptr && pix->special == 0) {
        // The compression rides on the pix for this one write; it is the engine's own pix.
        pix->special = kStoredPNG;
        const l_ok written = pixWriteMemPng(pdata, psize, pix, 0.0f);
        pix->special = 0;
        return written;
    }
    const WriteMem write = libraryWriteMem();
    if (write == nullptr) {
        return 1;
    }
    return write(pdata, psize, pix, format);
}
