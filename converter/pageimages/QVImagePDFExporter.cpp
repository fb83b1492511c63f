#include "converter/pageimages/QVImagePDFExporter.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "converter/base/options/QVPDFOptions.h"
#include "converter/pageimages/QVPDFPageImageHelpers.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"

namespace {

const struct {
    const char* name;
    QVImageFileType type;
} kFormats[] = {
    {"JPEG", QVImageFileType::JPEG},    {"PNG", QVImageFileType::PNG},
    {"BMP", QVImageFileType::BMP},      {"GIF", QVImageFileType::GIF},
    {"TIFF", QVImageFileType::TIFF},    {"TGA", QVImageFileType::TGA},
    {"JP2", QVImageFileType::JPEG2000},
};

} // namespace

QVImageFileType QVImagePDFExporter::FormatForIndex(int formatIndex, const char** extension)
{
    const int index = formatIndex >= 0 && formatIndex < int(std::size(kFormats)) ? formatIndex : 0;
    if (extension != nullptr) {
        *extension = kFormats[index].name;
    }
    return kFormats[index].type;
}

float QVImagePDFExporter::WriterQuality(float quality)
{
    if (!(quality > 0.0f)) {
        return 1.0f;
    }
    return quality > 1.0f ? 1.0f : quality;
}

std::string QVImagePDFExporter::PageImagePath(const char* folder, const char* prefix, int ordinal,
                                              const char* extension)
{
    char number[16];
    std::snprintf(number, sizeof number, "%05d", ordinal);
    return std::string(folder != nullptr ? folder : "") + "/" + (prefix != nullptr ? prefix : "") +
           "_P" + number + "." + (extension != nullptr ? extension : "");
}

bool QVImagePDFExporter::IsPageImageName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    const size_t marker = name.rfind("_P", dot);
    if (dot == std::string::npos || marker == std::string::npos || dot - marker - 2 < 5) {
        return false;
    }
    for (size_t i = marker + 2; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    const std::string extension = name.substr(dot + 1);
    return std::any_of(std::begin(kFormats), std::end(kFormats),
                       [&](const auto& format) { return extension == format.name; });
}

void QVImagePDFExporter::convertPDFBegin(QVString* format, QVString* destination, int pageCount)
{
    {
        std::lock_guard<std::mutex> lock(refusalMutex_);
        refusalOrdinal_ = 0;
        refusal_.clear();
    }
    FolderOutput output;
    output.what = "page images";
    output.zip = options != nullptr && options->imageOptions != nullptr &&
                 options->imageOptions->zipOutput != 0;
    output.isOutputFile = &IsPageImageName;
    beginRun(format, destination, pageCount,
             "The page images need an output format and a destination folder.", output);
}

bool QVImagePDFExporter::convertPDFPage(Page* page, int, int ordinal, int, std::atomic<bool>* flag,
                                        bool isOnlyText)
{
    const EndedPage ended(this);
    const PageStart start = startPage(page, flag, isOnlyText);
    if (start != PageStart::Work) {
        return start == PageStart::Skipped;
    }
    if (destPath == nullptr || options == nullptr || options->imageOptions == nullptr) {
        QV_LOG("Error: Invalid or null Page");
        return false;
    }
    const QVPDF2ImageOptions& imageOptions = *options->imageOptions;
    const int dpi = imageOptions.dpi;
    if (dpi <= 0) {
        QV_LOG("Error: Invalid DPI (%d)", dpi);
        noteRefusal(ordinal,
                    "The image resolution must be a positive number of dots per inch, not " +
                        std::to_string(dpi));
        return false;
    }
    // The page is the worker's own open page: there is no second document to open or unlock.
    const QVImageResolution resolution{double(dpi), double(dpi)};
    std::string refused;
    QVPDFPageBitmap* image = QVPDFCapturePDFPage(page, resolution, cancelFlag.load(), &refused);
    if (isCancelled()) {
        QV_LOG("Cancelled after rendering page");
        QVPDFReleasePageBitmap(image);
        return false;
    }
    if (image == nullptr) {
        QV_LOG("Error: CapturePDFPage returned NULL image");
        noteRefusal(ordinal, refused);
        return false;
    }
    const char* extension = nullptr;
    const QVImageFileType type = FormatForIndex(imageOptions.formatIndex, &extension);
    const std::string path =
        PageImagePath(buildFolder().c_str(), imageOptions.namePrefix, ordinal, extension);
    QV_LOG("Output file: %s", path.c_str());
    const bool saved = QVPDFExportCGImageToFileWithDestination_QVLib(
        image, path.c_str(), resolution, type, WriterQuality(imageOptions.quality));
    QVPDFReleasePageBitmap(image);
    if (saved) {
        noteFile(path);
    }
    // A picture that lacks part of the page (an image that did not decode) is written, and the
    // page fails with what it lacks.
    if (saved && !refused.empty()) {
        notePageMessage(ordinal, refused);
        return false;
    }
    if (isCancelled()) {
        QV_LOG("Operation cancelled after saving page");
    }
    if (!saved) {
        QV_LOG("Error: Failed to save image to %s", path.c_str());
        return false;
    }
    return true;
}

void QVImagePDFExporter::noteRefusal(int ordinal, const std::string& reason)
{
    if (reason.empty()) {
        return;
    }
    std::lock_guard<std::mutex> lock(refusalMutex_);
    if (refusal_.empty() || ordinal < refusalOrdinal_) {
        refusalOrdinal_ = ordinal;
        refusal_ = reason;
    }
}

int QVImagePDFExporter::convertPDFEnd(QVPDFInfo* info)
{
    if (!runStands(info)) {
        return 1;
    }
    if (fileCount() == 0) {
        removeFiles();
        std::lock_guard<std::mutex> lock(refusalMutex_);
        return fail(refusal_.empty() ? "No page image could be written."
                                     : "No page image could be written. " + refusal_ + ".");
    }
    if (options == nullptr || options->imageOptions == nullptr ||
        options->imageOptions->zipOutput == 0) {
        return placeFolder();
    }

    return packFolder("QVImagePDFExporter: the page images", "page images");
}
