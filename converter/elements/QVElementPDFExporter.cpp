#include "converter/elements/QVElementPDFExporter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "converter/base/QVPDFFormatOptions.h"
#include "converter/base/QVPDFOptions.h"
#include "converter/base/QVPDFOutputWriter.h"
#include "converter/elements/QVElementImageExtractor.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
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

std::string lastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

QVElementPDFExporter::~QVElementPDFExporter()
{
    removeWorkFolder();
}

int QVElementPDFExporter::getWritePagesCount()
{
    return 0;
}

int QVElementPDFExporter::getMergePagesCount()
{
    return 0;
}

bool QVElementPDFExporter::mergeDocumentPageTempFileInOrderIfReady()
{
    return true;
}

void QVElementPDFExporter::convertPDFBegin(QVString* format, QVString* destination, int pageCount)
{
    QVPDFExporter::convertPDFBegin(format, destination, pageCount);
    endMessage_.clear();
    removeWorkFolder();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        moved_.clear();
    }
    folderExisted_ = destPath != nullptr && pathExists(destPath->UTF8String());
    if (outputFormat == nullptr || destPath == nullptr) {
        endMessage_ = "The elements need an output format and a destination folder.";
        return;
    }
    QVAutoReleasePoolScope pool;
    QVString* work = QVFileManagerCreateTempDirectory();
    if (work == nullptr) {
        endMessage_ = "A private temporary folder could not be made.";
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    workFolder_ = work->UTF8String();
}

bool QVElementPDFExporter::isCancelled() const
{
    std::atomic<bool>* flag = cancelFlag.load();
    return flag != nullptr && flag->load();
}

std::string QVElementPDFExporter::workFolder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return workFolder_;
}

bool QVElementPDFExporter::MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (errno != EXDEV) {
        // A file system without the no-replace rename: a hard link fails on an existing name.
        if (link(from.c_str(), to.c_str()) == 0) {
            unlink(from.c_str());
            return true;
        }
        if (errno != EXDEV) {
            return false;
        }
    }
    // Another file system: copy beside the target, then link it into place.
    const std::string temporary = QVFileManagerHiddenSiblingPath(to, ".moving");
    if (temporary.empty() || !qv_copy_dynamic(from.c_str(), temporary.c_str())) {
        unlink(temporary.c_str());
        errno = EIO;
        return false;
    }
    const bool linked = link(temporary.c_str(), to.c_str()) == 0;
    const int linkError = errno;
    unlink(temporary.c_str());
    if (!linked) {
        errno = linkError;
        return false;
    }
    unlink(from.c_str());
    return true;
}

bool QVElementPDFExporter::convertPDFPage(Page* page, int, int, int, std::atomic<bool>* flag,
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
    const std::string work = workFolder();
    if (destPath == nullptr || options == nullptr || options->elementOptions == nullptr ||
        work.empty()) {
        QV_LOG("Error: Invalid or null Page");
        return false;
    }
    const float quality = options->elementOptions->quality;
    QV_LOG("Params: Quality=%.2f", quality);
    if (!QVFileManagerCreateDirectoryIfNeedS(destPath)) {
        QV_LOG("Error: Failed to create output directory: %s", destPath->UTF8String());
        return false;
    }
    // A folder of this call's own: the same page on two workers never shares a file.
    std::string pageFolder = work + "/page-XXXXXX";
    if (mkdtemp(pageFolder.data()) == nullptr) {
        QV_LOG("Error: Failed to create output directory: %s", pageFolder.c_str());
        return false;
    }
    std::vector<QVElementExtracted> extracted;
    const bool hasImages =
        QVElementImageExtractor::ExtractPage(page, quality, pageFolder, flag, &extracted);
    bool ok = true;
    if (isCancelled()) {
        QV_LOG("Cancelled after image extraction");
        ok = false;
    } else if (!hasImages || extracted.empty()) {
        QV_LOG("No images found on page %d", page->getNum());
    } else if (!QVFileManagerCreateDirectoryIfNeedS(destPath)) {
        QV_LOG("Error: Failed to create output directory: %s", destPath->UTF8String());
        ok = false;
    } else {
        const std::string destination = destPath->UTF8String();
        for (const QVElementExtracted& file : extracted) {
            const std::string target = destination + "/" + lastComponent(file.path);
            if (MoveWithoutReplacing(file.path, target)) {
                QV_LOG("Moved image: %s -> %s", file.path.c_str(), target.c_str());
                std::lock_guard<std::mutex> lock(mutex_);
                moved_.push_back(target);
            } else {
                QV_LOG("Failed to move image: %s, error: %s", file.path.c_str(), strerror(errno));
                ok = false;
            }
        }
    }
    qv_removeDir(pageFolder.c_str());
    return ok;
}

void QVElementPDFExporter::removeWorkFolder()
{
    std::string work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work.swap(workFolder_);
    }
    if (!work.empty()) {
        qv_removeDir(work.c_str());
    }
}

void QVElementPDFExporter::removeMovedFiles()
{
    std::vector<std::string> moved;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        moved.swap(moved_);
    }
    for (const std::string& path : moved) {
        unlink(path.c_str());
    }
    // Only a folder this run made, and only when nothing else is in it.
    if (!folderExisted_ && destPath != nullptr) {
        rmdir(destPath->UTF8String());
    }
}

int QVElementPDFExporter::fail(const std::string& message)
{
    endMessage_ = message;
    return 1;
}

int QVElementPDFExporter::convertPDFEnd(QVPDFInfo* info)
{
    removeWorkFolder();
    if (isCancelled() || (info != nullptr && info->runFailed)) {
        // A cancelled or failed conversion leaves no partial output behind.
        removeMovedFiles();
        return 1;
    }
    if (!endMessage_.empty()) {
        return 1;
    }
    if (destPath == nullptr) {
        return fail("The elements need an output format and a destination folder.");
    }
    // Pages without images still leave the (empty) folder as the output.
    if (!QVFileManagerCreateDirectoryIfNeedS(destPath)) {
        return fail("The elements folder " + std::string(destPath->UTF8String()) +
                    " could not be made.");
    }
    if (options == nullptr || options->elementOptions == nullptr ||
        options->elementOptions->zipOutput == 0) {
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
    int result = 0;
    if (zipper.CreateZipFolderAtPath(folder, archive, &reason)) {
        QVFileManagerDeleteItemS(folder);
    } else {
        // The images stay where the user looks for the output.
        if (asidePath != nullptr && !QVFileManagerMoveItem(aside.c_str(), destination.c_str())) {
            QV_LOG("QVElementPDFExporter: the images stay in %s", aside.c_str());
        }
        if (isCancelled()) {
            removeMovedFiles();
        }
        result =
            fail("The elements could not be packed into " + std::string(archive->UTF8String()) +
                 (reason.empty() ? std::string(".") : ": " + reason + "."));
    }
    archive->release();
    if (asidePath != nullptr) {
        asidePath->release();
    }
    return result;
}

int QVElementPDFExporter::convertPDFAllPages()
{
    return 0;
}

void QVElementPDFExporter::convertPDFCancel()
{
    QVPDFExporter::convertPDFCancel();
}

const char* QVElementPDFExporter::endFailureMessage()
{
    return endMessage_.empty() ? nullptr : endMessage_.c_str();
}
