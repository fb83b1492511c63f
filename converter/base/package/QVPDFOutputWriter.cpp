#include "converter/base/package/QVPDFOutputWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/files/QVReplaceFolder.h"
#include "foundation/files/QVReplacingFile.h"
#include "foundation/text/QVString.h"
#include "foundation/zip/QVZip.h"

namespace {

// How many names ".name-2" ... are tried before the work folder is given up.
constexpr int kMaxWorkFolderTries = 1000;

void setReason(std::string* reason, int error)
{
    if (reason != nullptr && error != 0) {
        *reason = std::strerror(error);
    }
}

// destination with its file name cut to limit bytes, never inside a UTF-8 character.
std::string withNameCut(const std::string& destination, size_t limit)
{
    const size_t slash = destination.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (destination.size() - start <= limit) {
        return destination;
    }
    size_t end = start + limit;
    // Step back over continuation bytes to the start of the character that would be split.
    while (end > start && (static_cast<unsigned char>(destination[end]) & 0xC0) == 0x80) {
        --end;
    }
    return destination.substr(0, end);
}

void setMessage(std::string* message, const std::string& text)
{
    if (message != nullptr) {
        *message = text;
    }
}

// A private folder (not a link) of the user's at path that no conversion of this process is
// building: a work folder an earlier run, ended before it could remove it (killed, or the
// machine stopped), left behind. A folder of that name made otherwise (mode 0755, say) is
// someone's own, which nothing calls removable.
bool isLeftOverWorkFolder(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 07777) != 0700) {
        return false;
    }
    for (const std::string& noted : QVPDFUnfinishedPaths::Paths()) {
        if (noted == path) {
            return false;
        }
    }
    return true;
}

// Said on standard error, as the run's other notices are: the engine never deletes a folder it
// did not make, so only the user can, and nothing else tells them it is there.
void mentionLeftOverWorkFolders(const std::vector<std::string>& leftOver, const std::string& made)
{
    if (leftOver.empty()) {
        return;
    }
    const std::string others =
        leftOver.size() == 1
            ? std::string(" was")
            : " and " + std::to_string(leftOver.size() - 1) + " more beside it were";
    std::fprintf(stderr,
                 "%s%s left by an earlier conversion that did not finish and can be "
                 "removed; this one works in %s.\n",
                 leftOver.front().c_str(), others.c_str(), made.c_str());
}

} // namespace

void QVPDFOutputWriter::updateDocumentPageSize(QVSize size)
{
    std::lock_guard<std::mutex> lock(pageSizeMutex);
    // A NaN compares false, so it never replaces a component.
    if (size.width > documentPageSize.width) {
        documentPageSize.width = size.width;
    }
    if (size.height > documentPageSize.height) {
        documentPageSize.height = size.height;
    }
}

QVSize QVPDFOutputWriter::getDocumentPageSize()
{
    std::lock_guard<std::mutex> lock(pageSizeMutex);
    return documentPageSize;
}

bool QVPDFOutputWriter::CreateZipFolderAtPath(QVString* folderPath, QVString* zipPath,
                                              std::string* reason, std::vector<ZipReadyFile>* ready)
{
    if (reason != nullptr) {
        reason->clear();
    }
    if (folderPath == nullptr || zipPath == nullptr) {
        return false;
    }
    const std::string folder = folderPath->UTF8String();
    const std::string target = zipPath->UTF8String();
    QVReplacingFile archive(target);
    if (!archive.ok()) {
        setReason(reason, archive.error());
        return false;
    }
    HZIP zip = CreateZipHandle(archive.stream(), nullptr);
    ZipContext context{zip, nullptr};
    bool zipped = zip != nullptr && _addFolderToZip(&context, folder.c_str(), "", ready) == kZipOK;
    if (zip != nullptr) {
        zipped = CloseZipZ(zip) == kZipOK && zipped;
    }
    if (!zipped) {
        setReason(reason, errno);
        return false;
    }
    // The last moment a cancel can keep the earlier file.
    if (cancelFlag != nullptr && cancelFlag->load()) {
        return false;
    }
    // Packing a folder into its own name: the archive takes the folder's place.
    const bool placed = folder == target ? archive.commitOverFolder() : archive.commit();
    if (!placed) {
        setReason(reason, errno);
        return false;
    }
    return true;
}

std::string QVPDFOutputWriter::WorkFolderName(const std::string& destination)
{
    // A long name (128 CJK characters are 384 bytes) must still fit the file system's name
    // limit with the dot and a suffix.
    return QVFileManagerHiddenSiblingPath(withNameCut(destination, kWorkFolderNameBytes));
}

std::string QVPDFOutputWriter::MakeWorkFolder(const std::string& destination, int* error)
{
    const std::string base = WorkFolderName(destination);
    int reason = EINVAL;
    if (!base.empty()) {
        // mkdir fails on anything already there, a dangling symbolic link included, so the
        // folder that comes out is always this run's own.
        std::vector<std::string> leftOver;
        for (int attempt = 1; attempt <= kMaxWorkFolderTries; ++attempt) {
            const std::string candidate =
                attempt == 1 ? base : base + "-" + std::to_string(attempt);
            // Private: for an encrypted PDF it holds the decrypted content.
            if (mkdir(candidate.c_str(), 0700) == 0) {
                try {
                    QVPDFUnfinishedPaths::Note(candidate);
                } catch (...) {
                    // Not noted (no memory for it), the folder would outlive a forced end.
                    rmdir(candidate.c_str());
                    throw;
                }
                mentionLeftOverWorkFolders(leftOver, candidate);
                return candidate;
            }
            reason = errno;
            if (reason != EEXIST) {
                break;
            }
            if (isLeftOverWorkFolder(candidate)) {
                leftOver.push_back(candidate);
            }
        }
    }
    if (error != nullptr) {
        *error = reason;
    }
    return std::string();
}

bool QVPDFOutputWriter::MayPlaceFolderAt(const std::string& destination, const FolderOutput& output,
                                         std::string* message)
{
    struct stat st;
    const bool may = lstat(destination.c_str(), &st) != 0
                         ? errno == ENOENT
                         : QVFolderHoldsOnlyOutputFiles(destination, output.isOutputName);
    if (!may) {
        setMessage(message, destination + " already exists and is not an earlier " + output.kind +
                                " output.");
    }
    return may;
}

bool QVPDFOutputWriter::PlaceFolder(const std::string& folder, const std::string& destination,
                                    const FolderOutput& output, std::string* message)
{
    // Checked at the end too: something may have taken the place since the run began.
    if (!MayPlaceFolderAt(destination, output, message)) {
        return false;
    }
    // The work folder is private while it is built; the output folder is an ordinary one.
    chmod(folder.c_str(), kOutputFolderMode);
    QVReplaceFolderStep failedStep = QVReplaceFolderStep::None;
    if (!QVReplaceFolder(folder, destination, &failedStep)) {
        const std::string reason = std::string(": ") + std::strerror(errno) + ".";
        if (failedStep == QVReplaceFolderStep::SetAside) {
            setMessage(message, std::string("The earlier ") + output.earlier + " at " +
                                    destination + " could not be replaced" + reason);
        } else {
            setMessage(message, std::string("The ") + output.contents + " could not be moved to " +
                                    destination + reason);
        }
        return false;
    }
    return true;
}
