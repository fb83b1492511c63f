#include "converter/imagestopdf/QVToolsImageToPDF.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/images/QVAggImage.h"
#include "foundation/text/QVString.h"

namespace {

constexpr int kJpegQuality = 92;
constexpr size_t kErrorInfoSize = 1024;
// Shorter paths cannot name an image file with an extension; they are left out.
constexpr size_t kShortestPath = 4;

bool endsWith(const std::string& text, const char* suffix)
{
    const std::string s = suffix;
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

bool namedAsJpeg(const char* path)
{
    std::string lower = path;
    for (char& c : lower) {
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return endsWith(lower, ".jpg") || endsWith(lower, ".jpeg");
}

} // namespace

bool QVToolsImageToPDF::convertImageToJPEG(const char* source, const char* destination)
{
    agg::rendering_buffer rgba;
    if (!source || !destination || !agg_load_image_rgba32(source, rgba, 0)) {
        if (QVLogIsEnabled()) {
            QVLog("convertImageToJPEG: Error, src == NULL");
        }
        return false;
    }
    // JPEG has no alpha: transparent parts go onto white, as viewers show them, not onto the
    // colour that happens to be stored under them (often black). Packed in place to RGB.
    unsigned char* pixels = rgba.buf();
    const size_t count = size_t(rgba.width()) * rgba.height();
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* in = pixels + i * 4;
        const unsigned alpha = in[3];
        unsigned char* out = pixels + i * 3;
        for (int c = 0; c < 3; ++c) {
            out[c] = static_cast<unsigned char>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    agg::rendering_buffer buffer(pixels, rgba.width(), rgba.height(), int(rgba.width()) * 3);
    const bool saved = agg_save_jpeg(destination, buffer, kJpegQuality) != 0;
    free(pixels);
    if (!saved && QVLogIsEnabled()) {
        QVLog("Failed to save image to jpeg file.");
    }
    return saved;
}

int QVToolsImageToPDF::ConvertImages2PDFPro(
    const char* const* files, int count, const char* outputPath, bool paperSizeAuto,
    double pageWidth, double pageHeight, double pageMargins, QVPageOrientation orientation,
    QVScaleMethod scaleMethod, bool cropWidth, bool cropHeight, const char* title,
    const char* author, const char* keywords, const char* subject, const char* creator,
    const int64_t* cancel, char* errorInfo)
{
    QVAutoReleasePoolScope pool;
    if (QVLogIsEnabled()) {
        QVLog("== ConvertImages2PDFPro-Start ==\n");
    }
    std::vector<std::string> placed;
    std::string workFolder; // made on the first image that needs converting
    auto removeWork = [&] {
        if (!workFolder.empty()) {
            qv_removeDir(workFolder.c_str());
        }
    };
    for (int i = 0; files && i < count; ++i) {
        const char* path = files[i];
        if (!path || std::string(path).size() < kShortestPath) {
            continue;
        }
        if (namedAsJpeg(path)) {
            placed.emplace_back(path);
            continue;
        }
        bool converted = false;
        std::string temporary;
        if (workFolder.empty()) {
            QVString* folder = QVFileManagerCreateTempDirectory();
            if (folder) {
                workFolder = folder->UTF8String();
            }
        }
        if (!workFolder.empty()) {
            temporary = workFolder + "/" + std::to_string(i) + "-Image2JPEG.jpeg";
            if (QVLogIsEnabled()) {
                QVLog("inputFilesArrayA[%d]: %s", i, path);
                QVLog("newJPEGFile: %s", temporary.c_str());
            }
            converted = convertImageToJPEG(path, temporary.c_str()) &&
                        QVFileManagerIsExistItem(temporary.c_str(), nullptr);
        }
        if (!converted) {
            if (errorInfo) {
                snprintf(errorInfo, kErrorInfoSize, "Failed to convert this image to jpeg: %s",
                         path);
            }
            if (QVLogIsEnabled()) {
                QVLog("QVJpeg2PDFConvert, Image => JPEG, error:%s\n", path);
                QVLog("== ConvertImages2PDFPro-End, Error ==\n");
            }
            removeWork();
            return 0;
        }
        placed.push_back(temporary);
    }

    std::vector<const char*> pointers;
    for (const std::string& path : placed) {
        pointers.push_back(path.c_str());
    }
    const int result = QVJpeg2PDFConvert(
        pointers.empty() ? nullptr : pointers.data(), static_cast<int>(pointers.size()), outputPath,
        paperSizeAuto, pageWidth, pageHeight, pageMargins, orientation, scaleMethod, cropWidth,
        cropHeight, title, author, keywords, subject, creator, cancel, errorInfo);
    if (errorInfo && errorInfo[0] && QVLogIsEnabled()) {
        QVLog("QVJpeg2PDFConvert, errorInfo:%s\n", errorInfo);
    }
    removeWork();
    if (QVLogIsEnabled()) {
        QVLog("== ConvertImages2PDFPro-End ==\n");
    }
    return result;
}
