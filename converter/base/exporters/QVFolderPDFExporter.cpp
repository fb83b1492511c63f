/*
 * Collects a run's files in a work folder and, at the end, either puts that folder at the
 * destination or packs it into an archive. A run goes through beginRun, startPage for its pages,
 * runStands, and then placeFolder or packFolder. They share buildFolder_: while it holds a name
 * there is a folder to fill and to delete, and once it is empty the run has none. A failure is
 * kept as the end's message, which also makes runStands stop the run. Page workers share the file
 * list and the page messages under one mutex, while the count of ended pages is atomic.
 */
#include "converter/base/exporters/QVFolderPDFExporter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "converter/base/package/QVPDFOutputWriter.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/files/QVReplaceFolder.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"

namespace {

// Uses lstat, so a symbolic link counts as existing even when what it points to is gone.
bool pathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The path without the slashes that may end it ("out/" names the folder "out").
std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character so that the root "/" survives: "out//" becomes "out". With a slash
    // left on, parentOf would name the folder itself, and lstat would follow a link instead of
    // looking at it.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string parentOf(const std::string& path)
{
    // "a/out" gives "a", "/out" gives "/", and a bare "out" gives ".", the current folder.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string withReason(int error)
{
    // Ends the sentence either way: error 0 means no system reason is known and adds just the full
    // stop.
    return error != 0 ? std::string(": ") + std::strerror(error) + "." : std::string(".");
}

// How the output writer names a folder output of this kind in its messages.
QVPDFOutputWriter::FolderOutput placedAs(const char* what,
                                         bool (*isOutputFile)(const std::string& name))
{
    QVPDFOutputWriter::FolderOutput output;
    output.kind = output.earlier = output.contents = what;
    output.isOutputName = isOutputFile;
    return output;
}

} // namespace

QVFolderPDFExporter::~QVFolderPDFExporter()
{
    removeFiles();
}

int QVFolderPDFExporter::getWritePagesCount()
{
    return 0;
}

int QVFolderPDFExporter::getMergePagesCount()
{
    // Raised by EndedPage's destructor, so a page call counts however it returns.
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
    // Moved out before the erase, which destroys the entry; a second call for the same page gets
    // an empty string.
    std::string message = std::move(found->second);
    pageMessages_.erase(found);
    return message;
}

bool QVFolderPDFExporter::beginRun(QVString* format, QVString* destination, int pageCount,
                                   const char* missingMessage, const FolderOutput& output)
{
    // Must come before buildFolder_ is set again, or an earlier run's folder would lose its name
    // and stay on the disk.
    removeFiles();
    QVPDFExporter::convertPDFBegin(format, destination, pageCount);
    endMessage_.clear();
    output_ = output;
    pagesEnded_.store(0);
    {
        std::lock_guard<std::mutex> lock(filesMutex_);
        pageMessages_.clear();
    }
    folderExisted_ = false;
    if (outputFormat == nullptr || destPath == nullptr) {
        endMessage_ = missingMessage;
        return false;
    }
    target_ = withoutTrailingSlashes(destPath->UTF8String());
    const std::string& target = target_;
    struct stat st;
    // A link to a folder is not a folder here, so folderExisted_ stays false for it. packFolder
    // later picks the archive's name by this answer.
    folderExisted_ = lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // An archive never replaces a folder; a folder replaces only an earlier output.
    std::string refused;
    if (!output_.zip && !QVPDFOutputWriter::MayPlaceFolderAt(
                            target, placedAs(output_.what, output_.isOutputFile), &refused)) {
        fail(refused);
        return false;
    }
    const std::string parent = parentOf(target);
    int error = 0;
    // errno is read straight after the failure, before another call can change it. No work folder
    // is then tried, so buildFolder_ stays empty and both failures end in the one check below.
    if (!QVFileManagerCreateDirectoryIfNeed(parent.c_str())) {
        error = errno;
    } else {
        buildFolder_ = QVPDFOutputWriter::MakeWorkFolder(target, &error);
    }
    if (buildFolder_.empty()) {
        fail("The " + std::string(output_.what) + " folder " + target + " could not be made" +
             withReason(error));
        return false;
    }
    return true;
}

QVFolderPDFExporter::PageStart QVFolderPDFExporter::startPage(Page* page, std::atomic<bool>* flag,
                                                              bool isOnlyText)
{
    // Only the first page to arrive can store its flag; once one is set, the exchange fails and
    // leaves it alone.
    std::atomic<bool>* unset = nullptr;
    cancelFlag.compare_exchange_strong(unset, flag);
    // Both flags are asked, because the page's own may differ from the one the run already had.
    if ((flag != nullptr && flag->load()) || isCancelled()) {
        QV_LOG("Operation cancelled before start.");
        return PageStart::Refused;
    }
    if (page == nullptr || !page->isOk()) {
        QV_LOG("Error: Invalid or null Page");
        return PageStart::Refused;
    }
    // Comes after the page check, so an unreadable page is refused even in a text-only run.
    if (isOnlyText) {
        QV_LOG("Skipping page render (isOnlyText = true)");
        return PageStart::Skipped;
    }
    if (buildFolder_.empty()) {
        QV_LOG("Error: the run has no folder to write into");
        return PageStart::Refused;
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
    // Catches a run whose begin failed; its message is left in place for endFailureMessage.
    if (!endMessage_.empty() || buildFolder_.empty()) {
        removeFiles();
        return false;
    }
    return true;
}

int QVFolderPDFExporter::placeFolder()
{
    std::string message;
    if (!QVPDFOutputWriter::PlaceFolder(buildFolder_, target_,
                                        placedAs(output_.what, output_.isOutputFile), &message)) {
        removeFiles();
        return fail(message);
    }
    // The folder is the output now.
    QVPDFUnfinishedPaths::Forget(buildFolder_);
    // With the name gone, a later removeFiles, the destructor's included, leaves that path alone.
    buildFolder_.clear();
    return 0;
}

int QVFolderPDFExporter::packFolder(const char* keptLabel, const char* what)
{
    // With the destination "/a/out", the archive is "/a/out.zip" if a folder stood there at the
    // begin, else "/a/out" itself.
    const std::string& destination = target_;
    // A folder that was there before is never replaced by the archive: it goes beside it.
    QVString* archive = folderExisted_ ? new QVString("%s.zip", destination.c_str())
                                       : new QVString("%s", destination.c_str());
    // The path goes in through "%s" so that a percent sign in it is not read as a format.
    QVString* folder = new QVString("%s", buildFolder_.c_str());
    QVPDFOutputWriter zipper;
    zipper.cancelFlag = cancelFlag.load();
    std::string reason;
    int result = 0;
    if (zipper.CreateZipFolderAtPath(folder, archive, &reason)) {
        removeFiles();
    } else {
        // The images stay where the user looks for the output, unless the run was cancelled.
        chmod(buildFolder_.c_str(), QVPDFOutputWriter::kOutputFolderMode);
        // The folder is moved only onto a free name, so whatever stands at the destination is kept
        // and the images are then given up.
        if (!isCancelled() && !pathExists(destination) &&
            QVReplaceFolder(buildFolder_, destination)) {
            QV_LOG("%s stay in %s", keptLabel, destination.c_str());
            QVPDFUnfinishedPaths::Forget(buildFolder_);
            buildFolder_.clear();
        }
        // After a successful move the name is already cleared and only the file list is emptied;
        // otherwise this deletes the images.
        removeFiles();
        result =
            fail(std::string("The ") + what + " could not be packed into " + archive->UTF8String() +
                 (reason.empty() ? std::string(".") : ": " + reason + "."));
    }
    // Released only now, since the failure message still reads the archive's path.
    folder->release();
    archive->release();
    return result;
}

void QVFolderPDFExporter::noteFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(filesMutex_);
    files_.push_back(path);
}

size_t QVFolderPDFExporter::fileCount() const
{
    std::lock_guard<std::mutex> lock(filesMutex_);
    return files_.size();
}

// The file list serves only for counting: the folder is deleted whole, whatever was noted. The
// lock is let go before the disk work, and repeated calls do no harm because the name is cleared.
void QVFolderPDFExporter::removeFiles()
{
    {
        std::lock_guard<std::mutex> lock(filesMutex_);
        files_.clear();
    }
    if (!buildFolder_.empty()) {
        if (!QVFileManagerDeleteItem(buildFolder_.c_str())) {
            QV_LOG("The unfinished folder %s could not be deleted", buildFolder_.c_str());
        }
        QVPDFUnfinishedPaths::Forget(buildFolder_);
        buildFolder_.clear();
    }
}

void QVFolderPDFExporter::notePageMessage(int ordinal, const std::string& message)
{
    std::lock_guard<std::mutex> lock(filesMutex_);
    std::string& kept = pageMessages_[ordinal];
    // "a" followed by "b" for the same page is kept as "a b".
    kept += kept.empty() ? message : " " + message;
}

bool QVFolderPDFExporter::isCancelled() const
{
    // The pointer is loaded once, so the null test and the read use the same flag.
    std::atomic<bool>* flag = cancelFlag.load();
    return flag != nullptr && flag->load();
}

int QVFolderPDFExporter::fail(const std::string& message)
{
    // A later message replaces an earlier one. The fixed 1 lets an end method return the call
    // directly.
    endMessage_ = message;
    return 1;
}

bool QVFolderPDFExporter::MoveWithoutReplacing(const std::string& from, const std::string& to)
{
    // The kernel checks the name and renames in one step, so a file that appears at the last
    // moment is not overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (errno != EXDEV) {
        // A file system without the no-replace rename: a hard link fails on an existing name.
        if (link(from.c_str(), to.c_str()) == 0) {
            // Until here the file has both names; dropping the old one completes the move.
            unlink(from.c_str());
            return true;
        }
        if (errno != EXDEV) {
            return false;
        }
    }
    // Another file system: copy beside the target, then link it into place.
    const std::string temporary = QVFileManagerHiddenSiblingPath(to, ".moving");
    // A partial copy is removed, and errno is set after the unlink, which may change it.
    if (temporary.empty() || !qv_copy_dynamic(from.c_str(), temporary.c_str())) {
        unlink(temporary.c_str());
        errno = EIO;
        return false;
    }
    // The target's name appears only once the copy is complete, and link fails if the name is
    // taken by then.
    const bool linked = link(temporary.c_str(), to.c_str()) == 0;
    // Saved because the unlink that follows may overwrite errno.
    const int linkError = errno;
    unlink(temporary.c_str());
    if (!linked) {
        errno = linkError;
        return false;
    }
    // The source goes last, so a failure before this point leaves it whole.
    unlink(from.c_str());
    return true;
}
