// Replacing a folder: the old one aside, the new one in, the old one deleted.
#include "foundation/files/QVReplaceFolder.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/text/QVString.h"

namespace {

bool failAt(QVReplaceFolderStep step, int error, QVReplaceFolderStep* failedStep)
{
    if (failedStep != nullptr) {
        *failedStep = step;
    }
    errno = error;
    return false;
}

} // namespace

bool QVReplaceFolder(const std::string& replacement, const std::string& target,
                     QVReplaceFolderStep* failedStep)
{
    if (failedStep != nullptr) {
        *failedStep = QVReplaceFolderStep::None;
    }
    struct stat old;
    if (lstat(target.c_str(), &old) != 0) {
        if (errno != ENOENT) {
            return failAt(QVReplaceFolderStep::SetAside, errno, failedStep);
        }
        if (rename(replacement.c_str(), target.c_str()) != 0) {
            return failAt(QVReplaceFolderStep::MoveIn, errno, failedStep);
        }
        return true;
    }
    if (!S_ISDIR(old.st_mode)) {
        return failAt(QVReplaceFolderStep::SetAside, ENOTDIR, failedStep);
    }
    std::string aside = QVFileManagerHiddenSiblingPath(target, ".old-XXXXXX");
    if (aside.empty()) {
        return failAt(QVReplaceFolderStep::SetAside, EINVAL, failedStep);
    }
    // mkdtemp claims the name with an empty private folder; renaming a folder onto an empty
    // one replaces it, and onto anything else fails.
    if (mkdtemp(aside.data()) == nullptr) {
        return failAt(QVReplaceFolderStep::SetAside, errno, failedStep);
    }
    if (rename(target.c_str(), aside.c_str()) != 0) {
        const int error = errno;
        rmdir(aside.c_str());
        return failAt(QVReplaceFolderStep::SetAside, error, failedStep);
    }
    if (rename(replacement.c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (rename(aside.c_str(), target.c_str()) != 0) {
            QV_LOG("QVReplaceFolder: %s could not be put back; it stays at %s", target.c_str(),
                   aside.c_str());
        }
        return failAt(QVReplaceFolderStep::MoveIn, error, failedStep);
    }
    const QVPDFUnfinishedPaths::Scoped unfinished(aside);
    if (!QVFileManagerDeleteItem(aside.c_str())) {
        QV_LOG("QVReplaceFolder: the old %s could not be deleted from %s", target.c_str(),
               aside.c_str());
    }
    return true;
}

bool QVFolderHoldsOnlyOutputFiles(const std::string& path,
                                  bool (*isOutputName)(const std::string& name))
{
    struct stat st;
    if (isOutputName == nullptr || lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    QVArray* names = QVFileManagerContentsOfDirectory(path.c_str());
    if (names == nullptr) {
        return false;
    }
    bool earlier = true;
    for (int64_t i = 0; i < names->count() && earlier; ++i) {
        const char* name = QVString::CharsOf(names->objectAtIndexAs<QVString>(i));
        struct stat entry;
        earlier = name != nullptr && isOutputName(name) &&
                  lstat((path + "/" + name).c_str(), &entry) == 0 && S_ISREG(entry.st_mode);
    }
    names->release();
    return earlier;
}
