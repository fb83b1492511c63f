#include "converter/imagestopdf/QVToolsImageToPDF.h"

#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"

namespace {

// Shorter paths cannot name an image file with an extension; they are left out.
constexpr size_t kShortestPath = 4;

} // namespace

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
    std::vector<const char*> placed;
    for (int i = 0; files && i < count; ++i) {
        if (files[i] && std::string(files[i]).size() >= kShortestPath) {
            placed.push_back(files[i]);
        }
    }
    const int result = QVJpeg2PDFConvert(
        placed.empty() ? nullptr : placed.data(), static_cast<int>(placed.size()), outputPath,
        paperSizeAuto, pageWidth, pageHeight, pageMargins, orientation, scaleMethod, cropWidth,
        cropHeight, title, author, keywords, subject, creator, cancel, errorInfo);
    if (errorInfo && errorInfo[0] && QVLogIsEnabled()) {
        QVLog("QVJpeg2PDFConvert, errorInfo:%s\n", errorInfo);
    }
    if (QVLogIsEnabled()) {
        QVLog("== ConvertImages2PDFPro-End ==\n");
    }
    return result;
}
