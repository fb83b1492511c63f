#include "converter/pageimages/QVImagePDFExporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "converter/base/QVPDFFormatOptions.h"
#include "converter/base/QVPDFOptions.h"
#include "converter/base/QVPDFOutputWriter.h"
#include "converter/pageimages/QVPDFPageImageHelpers.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"

namespace {

bool pathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

QVImageFileType QVImagePDFExporter::FormatForIndex(int formatIndex, const char** extension)
{
    static const struct {
        const char* name;
        QVImageFileType type;
    } kFormats[] = {
        {"JPEG", QVImageFileType::JPEG},    {"PNG", QVImageFileType::PNG},
        {"BMP", QVImageFileType::BMP},      {"GIF", QVImageFileType::GIF},
        {"TIFF", QVImageFileType::TIFF},    {"TGA", QVImageFileType::TGA},
        {"JP2", QVImageFileType::JPEG2000},
    };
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

int QVImagePDFExporter::getWritePagesCount()
{
    return 0;
}

int QVImagePDFExporter::getMergePagesCount()
{
    return 0;
}

bool QVImagePDFExporter::mergeDocumentPageTempFileInOrderIfReady()
{
    return true;
}

void QVImagePDFExporter::convertPDFBegin(QVString* format, QVString* destination, int pageCount)
{
    QVPDFExporter::convertPDFBegin(format, destination, pageCount);
    endMessage_.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        written_.clear();
    }
    folderExisted_ = destPath != nullptr && pathExists(destPath->UTF8String());
    if (outputFormat == nullptr || destPath == nullptr) {
        endMessage_ = "The page images need an output format and a destination folder.";
    }
}

bool QVImagePDFExporter::isCancelled() const
{
    std::atomic<bool>* flag = cancelFlag.load();
    return flag != nullptr && flag->load();
}

bool QVImagePDFExporter::convertPDFPage(Page* page, int, int ordinal, int, std::atomic<bool>* flag,
                                        bool isOnlyText)
{
    std::atomic<bool>* unset = nullptr;
    cancelFlag.compare_exchange_strong(unset, flag);
    if ((flag != nullptr && flag->load()) || isCancelled()) {
        QV_LOG("Operation cancelled before start.");
        return false;
    }
    if (page == nullptr || !page->isOk()) {
        QV_LOG("Error: Invalid or null Page");
        return false;
    }
    if (isOnlyText) {
        QV_LOG("Skipping page render (isOnlyText = true)");
        return true;
    }
    if (destPath == nullptr || options == nullptr || options->imageOptions == nullptr) {
        QV_LOG("Error: Invalid or null Page");
        return false;
    }
    const QVPDF2ImageOptions& imageOptions = *options->imageOptions;
    const int dpi = imageOptions.dpi;
    if (dpi <= 0) {
        QV_LOG("Error: Invalid DPI (%d)", dpi);
        return false;
    }
    // The page is the worker's own open page: there is no second document to open or unlock.
    const QVImageResolution resolution{double(dpi), double(dpi)};
    QVPDFPageBitmap* image = QVPDFCapturePDFPage(page, resolution);
    if (isCancelled()) {
        QV_LOG("Cancelled after rendering page");
        QVPDFReleasePageBitmap(image);
        return false;
    }
    if (image == nullptr) {
        QV_LOG("Error: CapturePDFPage returned NULL image");
        return false;
    }
    if (!QVFileManagerCreateDirectoryIfNeedS(destPath)) {
        QV_LOG("Error: Failed to create output directory: %s", destPath->UTF8String());
        QVPDFReleasePageBitmap(image);
        return false;
    }
    const char* extension = nullptr;
    const QVImageFileType type = FormatForIndex(imageOptions.formatIndex, &extension);
    const std::string path =
        PageImagePath(destPath->UTF8String(), imageOptions.namePrefix, ordinal, extension);
    QV_LOG("Output file: %s", path.c_str());
    const bool saved = QVPDFExportCGImageToFileWithDestination_QVLib(
        image, path.c_str(), resolution, type, WriterQuality(imageOptions.quality));
    QVPDFReleasePageBitmap(image);
    if (saved) {
        std::lock_guard<std::mutex> lock(mutex_);
        written_.push_back(path);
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

void QVImagePDFExporter::removeWrittenImages()
{
    std::vector<std::string> written;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        written.swap(written_);
    }
    for (const std::string& path : written) {
        unlink(path.c_str());
    }
    // Only a folder this run made, and only when nothing else is in it.
    if (!folderExisted_ && destPath != nullptr) {
        rmdir(destPath->UTF8String());
    }
}

int QVImagePDFExporter::fail(const char* message)
{
    endMessage_ = message;
    return 1;
}

int QVImagePDFExporter::convertPDFEnd(QVPDFInfo* info)
{
    if (isCancelled() || (info != nullptr && info->runFailed)) {
        // A cancelled or failed conversion leaves no partial output behind.
        removeWrittenImages();
        return 1;
    }
    if (!endMessage_.empty()) {
        return 1;
    }
    size_t writtenCount;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        writtenCount = written_.size();
    }
    if (writtenCount == 0) {
        removeWrittenImages();
        return fail("No page image could be written.");
    }
    if (options == nullptr || options->imageOptions == nullptr ||
        options->imageOptions->zipOutput == 0) {
        return 0;
    }

    // The folder goes aside so that the archive can take the destination's own name; when it
    // cannot, the archive goes beside the folder.
    const std::string destination = destPath->UTF8String();
    const std::string aside = destination + ".deleted";
    QVString* folder = destPath;
    QVString* archive = nullptr;
    QVString* asidePath = nullptr;
    if (!pathExists(aside) && QVFileManagerMoveItem(destination.c_str(), aside.c_str())) {
        asidePath = new QVString("%s", aside.c_str());
        folder = asidePath;
        archive = destPath;
        archive->retain();
    } else {
        archive = new QVString("%s.zip", destination.c_str());
    }
    QVPDFOutputWriter zipper;
    zipper.cancelFlag = cancelFlag.load();
    std::string reason;
    const bool zipped = zipper.CreateZipFolderAtPath(folder, archive, &reason);
    int result = 0;
    if (zipped) {
        QVFileManagerDeleteItemS(folder);
    } else {
        // The images stay where the user looks for the output.
        if (asidePath != nullptr && !QVFileManagerMoveItem(aside.c_str(), destination.c_str())) {
            QV_LOG("QVImagePDFExporter: the page images stay in %s", aside.c_str());
        }
        if (isCancelled()) {
            // Cancelled while packing: nothing of the run stays.
            removeWrittenImages();
        }
        endMessage_ = "The page images could not be packed into " +
                      std::string(archive->UTF8String()) +
                      (reason.empty() ? std::string(".") : ": " + reason + ".");
        result = 1;
    }
    archive->release();
    if (asidePath != nullptr) {
        asidePath->release();
    }
    return result;
}

int QVImagePDFExporter::convertPDFAllPages()
{
    return 0;
}

void QVImagePDFExporter::convertPDFCancel()
{
    QVPDFExporter::convertPDFCancel();
}

const char* QVImagePDFExporter::endFailureMessage()
{
    return endMessage_.empty() ? nullptr : endMessage_.c_str();
}
