#pragma once
// Base of the document writers: keeps the largest page size seen, for the package's page
// settings, and packs a finished work folder into the output archive.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/graphics/QVGeometry.h"

class QVString;
struct ZipReadyFile;

class QVPDFOutputWriter {
public:
    QVPDFOutputWriter() = default;
    virtual ~QVPDFOutputWriter() = default;
    QVPDFOutputWriter(const QVPDFOutputWriter&) = delete;
    QVPDFOutputWriter& operator=(const QVPDFOutputWriter&) = delete;

    // Raises width and height separately to the given ones when larger; a NaN component is
    // ignored. Page workers call it concurrently.
    virtual void updateDocumentPageSize(QVSize size);
    QVSize getDocumentPageSize();

    // Packs folderPath with everything below it into an archive at zipPath. The archive is
    // written under a temporary name in zipPath's folder and renamed over zipPath only when
    // complete and the run was not cancelled meanwhile (QVReplacingFile), so a failed or
    // interrupted run leaves an earlier file there as it was and no partial archive. A folder
    // at zipPath is never replaced, except when zipPath is folderPath itself: the archive then
    // takes the folder's place and the folder is deleted (QVReplaceFolder), which a caller asks
    // only for a folder its run made. False when either path is null, the archive cannot be
    // written or the run was cancelled; reason (may be null) then receives the system's reason,
    // or stays empty when there is none. Otherwise the caller deletes the folder afterwards.
    // ready (may be null) lists parts their writers already deflated, used where the file is
    // unchanged (qv_zip_folder); the archive is the same without them.
    bool CreateZipFolderAtPath(QVString* folderPath, QVString* zipPath,
                               std::string* reason = nullptr,
                               std::vector<ZipReadyFile>* ready = nullptr);

    // The run's cancel flag, borrowed from the exporter that drives the writer; null for none.
    std::atomic<bool>* cancelFlag = nullptr;

protected:
    QVSize documentPageSize = {0, 0};
    std::mutex pageSizeMutex;
};
