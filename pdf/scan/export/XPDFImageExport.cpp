// The image, stencil-mask and masked-image exports.
#include "pdf/scan/export/XPDFImageExport.h"

#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVSafeFileName.h"
#include "foundation/images/QVPngUtils.h"
#include "foundation/text/QVString.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/export/XPDFImageExportInternal.h"
#include "pdf/streams/Stream.h"

namespace {

bool savePNG(QVString* path, const unsigned char* pixels, int width, int height, int layout)
{
    bool ok = png_utils_save_buffer_to_png(path->UTF8String(), pixels, width, height, layout) == 1;
    QV_LOG(ok ? "Successfully saved PNG image.\n" : "Failed to save PNG image.\n");
    return ok;
}

// The image's name made safe and cut so that name + suffix fits the mask name buffer, then
// the suffix appended.
void maskName(const char* name, const char* fallback, const char* suffix, char* out)
{
    const size_t room = kXPDFExportMaskNameSize - 1 - std::strlen(suffix);
    QVMakeSafeFileName(name, fallback, out, room + 1);
    std::strcat(out, suffix);
}

// A 1-bit DeviceGray map whose Decode is [d0 1-d0]. Owned by the caller; null when not valid.
GfxImageColorMap* makeStencilMap(int d0)
{
    Object decode;
    decode.initArray(nullptr);
    Object v;
    decode.getArray()->add(v.initInt(d0));
    decode.getArray()->add(v.initInt(1 - d0));
    GfxImageColorMap* map = new GfxImageColorMap(1, &decode, new GfxDeviceGrayColorSpace());
    decode.free();
    if (!map->isOk()) {
        delete map;
        return nullptr;
    }
    return map;
}

} // namespace

QVString* _ExportPDFStreamToImage_Source(Stream* str, int width, int height,
                                         GfxImageColorMap* colorMap, int* /*maskColors*/,
                                         int inlineImg, const char* name, QVString* folder)
{
    if (!str || !colorMap || !folder || !xpdfExportSizeOk(width, height)) {
        return nullptr;
    }
    if (!inlineImg && xpdfExportCanCopyJPEG(str, colorMap)) {
        QVString* path = xpdfExportMakePath(folder, name, "Image", "_", 16, ".JPEG");
        XPDFJpegCopyResult copied = xpdfExportCopyJPEG(str, path->UTF8String(), true);
        if (copied == xpdfJpegCopied) {
            return path;
        }
        if (copied == xpdfJpegCopyFailed) {
            return nullptr;
        }
        // Other colours than the PDF asks for: decode below instead.
    }
    QVString* path = xpdfExportMakePath(folder, name, "Image", "_", 16, ".PNG");
    size_t bytes = size_t(width) * size_t(height) * 3; // bounded by the size check
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        return nullptr;
    }
    std::memset(pixels, 255, bytes);
    bool ok = xpdfExportDecodeRows(str, width, height, colorMap, 3, pixels) &&
              savePNG(path, pixels, width, height, 2);
    std::free(pixels);
    str->close();
    return ok ? path : nullptr;
}

QVString* _ExportPDFStreamToImage_Mask(Stream* str, int width, int height,
                                       GfxImageColorMap* /*colorMap*/, int invert, int inlineImg,
                                       GfxRGB /*fillColor*/, const char* name, QVString* folder)
{
    if (!str || !folder || !xpdfExportSizeOk(width, height)) {
        return nullptr;
    }
    if (!inlineImg && str->getKind() == strDCT) {
        QVString* path = xpdfExportMakePath(folder, name, "Mask", "_Mask1_", 32, ".JPEG");
        if (xpdfExportCopyJPEG(str, path->UTF8String(), false) != xpdfJpegCopied) {
            QV_LOG("Couldn't open image file '{%s}'", path->UTF8String());
            return nullptr;
        }
        return path;
    }
    size_t bytes = size_t(width) * size_t(height);
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        return nullptr;
    }
    std::memset(pixels, 255, bytes);
    // Painted samples of the stencil come out white (opaque in the merge), the others black.
    GfxImageColorMap* map = makeStencilMap(invert ? 0 : 1);
    QVString* path = xpdfExportMakePath(folder, name, "Mask", "_Mask4_", 32, ".PNG");
    bool ok = map && xpdfExportDecodeRows(str, width, height, map, 1, pixels) &&
              savePNG(path, pixels, width, height, 0);
    delete map;
    std::free(pixels);
    str->close();
    return ok ? path : nullptr;
}

QVString* _ExportPDFStreamToImage_AfterMasked(Stream* str, int width, int height,
                                              GfxImageColorMap* colorMap, Stream* maskStr,
                                              int maskWidth, int maskHeight,
                                              GfxImageColorMap* maskColorMap, int maskInvert,
                                              const char* name, QVString* folder)
{
    QV_LOG("ExportPDFStreamToImageMasked");
    QVString* image =
        _ExportPDFStreamToImage_Source(str, width, height, colorMap, nullptr, 0, name, folder);
    if (!image) {
        QV_LOG("解析错误! 因为图片为不存在1");
        return nullptr;
    }
    char maskNameBuf[kXPDFExportMaskNameSize];
    maskName(name, "Image", "_Mask", maskNameBuf);
    GfxRGB white = {gfxColorComp1, gfxColorComp1, gfxColorComp1};
    QVString* mask = _ExportPDFStreamToImage_Mask(maskStr, maskWidth, maskHeight, maskColorMap,
                                                  maskInvert, 0, white, maskNameBuf, folder);
    if (!mask) {
        QV_LOG("解析错误! 因为图片为不存在2");
        return nullptr;
    }
    QVString* merged =
        _CreateImageWithMaskImagePath(image, mask, QVTransformIdentity, name, folder);
    if (!merged) {
        QV_LOG("解析错误! 因为图片为不存在3");
    }
    return merged;
}

QVString* _ExportPDFStreamToImage_AfterMaskedSoft(Stream* str, int width, int height,
                                                  GfxImageColorMap* colorMap, Stream* maskStr,
                                                  int maskWidth, int maskHeight,
                                                  GfxImageColorMap* maskColorMap, double* /*matte*/,
                                                  const char* name, QVString* folder)
{
    QV_LOG("ExportPDFStreamToImageMaskedSoft");
    QVString* image =
        _ExportPDFStreamToImage_Source(str, width, height, colorMap, nullptr, 0, name, folder);
    if (!image) {
        QV_LOG("解析错误! 因为原图片为不存在1");
        return nullptr;
    }
    char maskNameBuf[kXPDFExportMaskNameSize];
    maskName(name, "Image", "_SMask", maskNameBuf);
    QVString* mask = _ExportPDFStreamToImage_Source(maskStr, maskWidth, maskHeight, maskColorMap,
                                                    nullptr, 0, maskNameBuf, folder);
    if (!mask) {
        QV_LOG("解析错误! 因为SMask遮罩图片为不存在2");
        return nullptr;
    }
    QVString* merged =
        _CreateImageWithMaskImagePath(image, mask, QVTransformIdentity, name, folder);
    if (!merged) {
        QV_LOG("解析错误! 因为遮罩合并后的图片为不存在3");
    }
    return merged;
}
