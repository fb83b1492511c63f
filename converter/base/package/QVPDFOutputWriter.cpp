#include "converter/base/package/QVPDFOutputWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/files/QVReplacingFile.h"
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
    const std::string folder = folderPath->UTF8String();
    const std::string target = zipPath->UTF8String();
    QVReplacingFile archive(target);
    if (!archive.ok()) {
        setReason(reason, archive.error());
        return false;
    }
    const QVPDFUnfinishedPaths::Scoped unfinished(archive.temporaryPath());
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
