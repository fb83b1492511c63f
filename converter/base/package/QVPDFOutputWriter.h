#pragma once
// Base of the document writers and the folder outputs: keeps the largest page size seen, for
// the package's page settings, makes the hidden work folder an output is built in, and puts the
// finished work folder in place, packed into the output archive or as the output folder.
//
// Contract, one line per operation:
//   updateDocumentPageSize  raises the largest page size seen; any thread.
//   getDocumentPageSize     that size.
//   WorkFolderName          ".NAME" beside the destination, NAME its file name cut to
//                           kWorkFolderNameBytes; empty when the destination names no file.
//   MakeWorkFolder          creates WorkFolderName (else its first free "-2", "-3", ...), mode
//                           0700, noted on QVPDFUnfinishedPaths until its maker forgets it;
//                           work folders left by unfinished runs are mentioned, never deleted.
//   CreateZipFolderAtPath   zip-or-fail: a complete archive at the destination, or no change.
//   MayPlaceFolderAt        nothing is at the destination, or an earlier output of the caller's;
//                           else the fixed message.
//   PlaceFolder             a finished folder becomes the output folder, an earlier output
//                           replaced only once the new one stands; else the fixed messages.
#include <sys/types.h>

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

    // What a folder output is called in the messages of PlaceFolder, and which files it writes.
    struct FolderOutput {
        // "<destination> already exists and is not an earlier <kind> output."
        const char* kind = "";
        // "The earlier <earlier> at <destination> could not be replaced: <reason>."
        const char* earlier = "";
        // "The <contents> could not be moved to <destination>: <reason>."
        const char* contents = "";
        // Whether a file name is one the output writes; null: no name is.
        bool (*isOutputName)(const std::string& name) = nullptr;
    };

    // The mode of a finished output folder, like any folder the engine makes; the work folder
    // is private (0700) until then.
    static constexpr mode_t kOutputFolderMode = 0755;

    // Bytes of the destination's file name kept in the work folder's name (cut on a UTF-8
    // character boundary), so that the dot and a suffix still fit a 255-byte name.
    static constexpr size_t kWorkFolderNameBytes = 128;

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

    // The work folder's first name for destination: "DIR/.NAME" ("./.NAME" for a bare name),
    // NAME the destination's file name cut to kWorkFolderNameBytes; empty when destination
    // names no file (empty, or ending with '/').
    static std::string WorkFolderName(const std::string& destination);
    // Creates the work folder of destination fresh: WorkFolderName, or the first free
    // "DIR/.NAME-2", "DIR/.NAME-3", ... when the name is taken (by anything, a dangling link
    // included), so that the folder is always this run's own; mode 0700 (it may hold a
    // decrypted document's text). Taken names that are folders no conversion of this process
    // is building, left by a run that did not finish, are named in one line on standard error
    // and left alone. It is noted on the process's QVPDFUnfinishedPaths: the caller
    // forgets it once it is gone or has become the output. The folder's path; empty when none
    // could be made, *error (may be null) then holding errno's value (EINVAL when destination
    // names no file). The folder above must exist.
    static std::string MakeWorkFolder(const std::string& destination, int* error = nullptr);

    // Whether a folder output may stand at destination: nothing is there, or a folder (not a
    // link) holding nothing but files output.isOutputName accepts, an earlier output of the
    // caller's (QVFolderHoldsOnlyOutputFiles). Anything that cannot be looked at counts as
    // taken. When not, *message (may be null) is set to output's text for a taken place.
    static bool MayPlaceFolderAt(const std::string& destination, const FolderOutput& output,
                                 std::string* message);
    // Puts the finished folder at destination: refused when MayPlaceFolderAt says no, otherwise
    // made an ordinary folder (0755) and moved in by QVReplaceFolder, which deletes an earlier
    // output only once the new folder stands. False, with *message (may be null) set to one of
    // output's three texts (see FolderOutput), when refused or when the folder could not be
    // moved in; the folder then stays where it was and the destination as it was. The caller
    // forgets the folder on QVPDFUnfinishedPaths once it is the output.
    static bool PlaceFolder(const std::string& folder, const std::string& destination,
                            const FolderOutput& output, std::string* message);

    // The run's cancel flag, borrowed from the exporter that drives the writer; null for none.
    std::atomic<bool>* cancelFlag = nullptr;

protected:
    QVSize documentPageSize = {0, 0};
    std::mutex pageSizeMutex;
};
