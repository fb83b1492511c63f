#include "converter/base/QVPDFOutputWriter.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "converter/base/QVPDFUnfinishedPaths.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/zip/QVZip.h"

namespace {

void setReason(std::string* reason, int error)
{
    if (reason != nullptr && error != 0) {
        *reason = std::strerror(error);
    }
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
    const std::string target = zipPath->UTF8String();
    std::string temporary = QVFileManagerHiddenSiblingPath(target, ".part-XXXXXX");
    if (temporary.empty()) {
        return false;
    }
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        setReason(reason, errno);
        return false;
    }
    close(fd);
    const QVPDFUnfinishedPaths::Scoped unfinished(temporary);
    // The zip writer replaces the placeholder with the archive.
    if (qv_zip_folder(folderPath->UTF8String(), temporary.c_str(), ready) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        setReason(reason, error);
        return false;
    }
    // The last moment a cancel can keep the earlier file.
    if (cancelFlag != nullptr && cancelFlag->load()) {
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        setReason(reason, error);
        return false;
    }
    return true;
}
