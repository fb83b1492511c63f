#include "converter/QVPDFOutputWriter.h"

#include <cmath>

#include "foundation/text/QVString.h"
#include "foundation/zip/QVZip.h"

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

bool QVPDFOutputWriter::CreateZipFolderAtPath(QVString* folderPath, QVString* zipPath)
{
    if (folderPath == nullptr || zipPath == nullptr) {
        return false;
    }
    return qv_zip_folder(folderPath->UTF8String(), zipPath->UTF8String()) == 0;
}
