#include "converter/imagestopdf/QVToolsImageToPDF.h"

#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"

int QVToolsImageToPDF::ConvertImages2PDFPro(
    const char* const* files, int count, const char* outputPath, bool paperSizeAuto,
    double pageWidth, double pageHeight, double pageMargins, QVPageOrientation orientation,
    QVScaleMethod scaleMethod, bool cropWidth, bool cropHeight, const char* title,
    const char* author, const char* keywords, const char* subject, const char* creator,
    const std::atomic<bool>* cancel, char* errorInfo)
{
    QVAutoReleasePoolScope pool;
    if (QVLogIsEnabled()) {
        QVLog("== ConvertImages2PDFPro-Start ==\n");
    }
    std::vector<const char*> placed;
    for (int i = 0; files && i < count; ++i) {
        // What a file is comes from its bytes, not its name: only a missing path is left out.
        if (files[i]) {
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
