#include "converter/base/QVFolderPDFExporter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "converter/base/QVPDFOutputWriter.h"
#include "converter/base/QVPDFUnfinishedPaths.h"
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

QVFolderPDFExporter::~QVFolderPDFExporter()
{
    forgetFiles(filesCopy());
}

int QVFolderPDFExporter::getWritePagesCount()
{
    return 0;
}

int QVFolderPDFExporter::getMergePagesCount()
{
    return pagesEnded_.load();
}

bool QVFolderPDFExporter::mergeDocumentPageTempFileInOrderIfReady()
{
    return true;
}

int QVFolderPDFExporter::convertPDFAllPages()
{
    return 0;
}

void QVFolderPDFExporter::convertPDFCancel()
{
    QVPDFExporter::convertPDFCancel();
}

const char* QVFolderPDFExporter::endFailureMessage()
{
    return endMessage_.empty() ? nullptr : endMessage_.c_str();
}

std::string QVFolderPDFExporter::takePageMessage(int ordinal)
{
    std::lock_guard<std::mutex> lock(filesMutex_);
    const auto found = pageMessages_.find(ordinal);
    if (found == pageMessages_.end()) {
        return std::string();
    }
    std::string message = std::move(found->second);
    pageMessages_.erase(found);
    return message;
}

bool QVFolderPDFExporter::beginRun(QVString* format, QVString* destination, int pageCount,
                                   const char* missingMessage)
{
    QVPDFExporter::convertPDFBegin(format, destination, pageCount);
    endMessage_.clear();
    pagesEnded_.store(0);
    {
        std::lock_guard<std::mutex> lock(filesMutex_);
        files_.clear();
        pageMessages_.clear();
    }
    folderExisted_ = destPath != nullptr && pathExists(destPath->UTF8String());
    if (outputFormat == nullptr || destPath == nullptr) {
        endMessage_ = missingMessage;
        return false;
    }
    return true;
}

QVFolderPDFExporter::PageStart QVFolderPDFExporter::startPage(Page* page, std::atomic<bool>* flag,
                                                              bool isOnlyText)
{
    std::atomic<bool>* unset = nullptr;
    cancelFlag.compare_exchange_strong(unset, flag);
    if ((flag != nullptr && flag->load()) || isCancelled()) {
        QV_LOG("Operation cancelled before start.");
        return PageStart::Refused;
    }
    if (page == nullptr || !page->isOk()) {
        QV_LOG("Error: Invalid or null Page");
        return PageStart::Refused;
    }
    if (isOnlyText) {
        QV_LOG("Skipping page render (isOnlyText = true)");
        return PageStart::Skipped;
    }
    return PageStart::Work;
}

bool QVFolderPDFExporter::runStands(QVPDFInfo* info)
{
    if (isCancelled() || (info != nullptr && info->runFailed)) {
        // A cancelled or failed conversion leaves no partial output behind.
        removeFiles();
        return false;
    }
    // Every page is done: the files are the output now, which the end keeps or packs.
    forgetFiles(filesCopy());
    return endMessage_.empty();
}

int QVFolderPDFExporter::packFolder(const char* keptLabel, const char* what)
{
    const std::string destination = destPath->UTF8String();
    // The archive takes the place of the folder this run made. A folder that was there before
    // is never deleted: the archive goes beside it, and only the run's own files leave it.
    QVString* archive = destPath;
    if (folderExisted_) {
        archive = new QVString("%s.zip", destination.c_str());
    } else {
        archive->retain();
    }
    QVPDFOutputWriter zipper;
    zipper.cancelFlag = cancelFlag.load();
    std::string reason;
    int result = 0;
    if (zipper.CreateZipFolderAtPath(destPath, archive, &reason)) {
        if (folderExisted_) {
            removeFiles();
        }
    } else {
        if (pathExists(destination)) {
            QV_LOG("%s stay in %s", keptLabel, destination.c_str());
        }
        if (isCancelled()) {
            // Cancelled while packing: nothing of the run stays.
            removeFiles();
        }
        result =
            fail(std::string("The ") + what + " could not be packed into " + archive->UTF8String() +
                 (reason.empty() ? std::string(".") : ": " + reason + "."));
    }
    archive->release();
    return result;
}

void QVFolderPDFExporter::noteFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(filesMutex_);
    // Noted before its first file, the folder goes after its files in a forced removal.
    if (files_.empty() && !folderExisted_ && destPath != nullptr) {
        QVPDFUnfinishedPaths::Note(destPath->UTF8String(), QVPDFUnfinishedPaths::Removal::IfEmpty);
    }
    files_.push_back(path);
    QVPDFUnfinishedPaths::Note(path);
}

std::vector<std::string> QVFolderPDFExporter::filesCopy() const
{
    std::lock_guard<std::mutex> lock(filesMutex_);
    return files_;
}

void QVFolderPDFExporter::forgetFiles(const std::vector<std::string>& files) const
{
    for (const std::string& path : files) {
        QVPDFUnfinishedPaths::Forget(path);
    }
    if (destPath != nullptr) {
        QVPDFUnfinishedPaths::Forget(destPath->UTF8String());
    }
}

size_t QVFolderPDFExporter::fileCount() const
{
    std::lock_guard<std::mutex> lock(filesMutex_);
    return files_.size();
}

void QVFolderPDFExporter::removeFiles()
{
    std::vector<std::string> files;
    {
        std::lock_guard<std::mutex> lock(filesMutex_);
        files.swap(files_);
    }
    for (const std::string& path : files) {
        unlink(path.c_str());
    }
    // Only a folder this run made, and only when nothing else is in it.
    if (!folderExisted_ && destPath != nullptr) {
        rmdir(destPath->UTF8String());
    }
    forgetFiles(files);
}

void QVFolderPDFExporter::notePageMessage(int ordinal, const std::string& message)
{
    std::lock_guard<std::mutex> lock(filesMutex_);
    std::string& kept = pageMessages_[ordinal];
    kept += kept.empty() ? message : " " + message;
}

bool QVFolderPDFExporter::isCancelled() const
{
    std::atomic<bool>* flag = cancelFlag.load();
    return flag != nullptr && flag->load();
}

int QVFolderPDFExporter::fail(const std::string& message)
{
    endMessage_ = message;
    return 1;
}

bool QVFolderPDFExporter::MoveWithoutReplacing(const std::string& from, const std::string& to)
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
