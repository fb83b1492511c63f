#pragma once
// Base of the outputs written as loose files into a destination folder (page images, extracted
// images), optionally packed into one zip archive at the end. It keeps what such outputs share:
// nothing is merged, every ended page counts for progress, and the files are built in a folder
// of the run's own that becomes the output whole at the end.
//
// The build folder is the work folder beside the destination that every output is built in
// ("<parent>/.NAME", else ".NAME-2", ...: QVPDFOutputWriter::MakeWorkFolder, same file system),
// private (0700) while it fills, and on the process's QVPDFUnfinishedPaths until the end. The
// end puts it in place at once:
//   no archive   QVPDFOutputWriter::PlaceFolder: nothing at the destination, or a folder there
//                that holds nothing but files the output writes (an earlier run's, see
//                FolderOutput::isOutputFile): replaced whole (QVReplaceFolder), the new folder
//                standing before the old one goes. Anything else there: the run is refused at
//                its begin, and fails at its end if it appeared meanwhile.
//   archive      the archive is written at the destination from the build folder, which then
//                goes; beside a folder that was at the destination, as "<folder>.zip", which
//                leaves the folder untouched.
// A cancelled, failed or interrupted run deletes the build folder only: whatever was at the
// destination stays as it was.
//
// Threads: startPage, noteFile and notePageMessage run on the page workers at the same time
// (one mutex guards what they share); beginRun, runStands, placeFolder and packFolder run on
// the conversion thread. buildFolder is set by beginRun and only read while pages run.
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "converter/base/exporters/QVPDFExporter.h"

class QVFolderPDFExporter : public QVPDFExporter {
public:
    // Deletes a build folder that no end took (an exporter driven by hand that never ended).
    ~QVFolderPDFExporter() override;
    // 0: these outputs write no temporary parts.
    int getWritePagesCount() override;
    // Page calls ended so far, written or failed: the progress of a folder output.
    int getMergePagesCount() override;
    // True: nothing to merge.
    bool mergeDocumentPageTempFileInOrderIfReady() override;
    int convertPDFAllPages() override;
    void convertPDFCancel() override;
    const char* endFailureMessage() override;
    // The message notePageMessage kept for ordinal, taken once.
    std::string takePageMessage(int ordinal) override;

    // Moves from to to without replacing anything at to, also across file systems; false (and
    // errno set) when to exists or the move failed, from then stays.
    static bool MoveWithoutReplacing(const std::string& from, const std::string& to);

protected:
    // What a folder output tells the base at its begin.
    struct FolderOutput {
        // The output's name in messages ("elements", "page images").
        const char* what = "";
        // Packed into one archive at the end.
        bool zip = false;
        // Whether a file name is one the output writes; null: no name is.
        bool (*isOutputFile)(const std::string& name) = nullptr;
    };

    // How a page call goes on after startPage.
    enum class PageStart {
        Work,    // write the page
        Skipped, // nothing to write (text only): the page succeeds
        Refused, // cancelled, or no readable page: the page fails
    };

    // Counts the page call it lives in as ended when it goes; the first line of convertPDFPage.
    class EndedPage {
    public:
        explicit EndedPage(QVFolderPDFExporter* exporter) : exporter_(exporter) { }
        ~EndedPage() { exporter_->pagesEnded_.fetch_add(1); }
        EndedPage(const EndedPage&) = delete;
        EndedPage& operator=(const EndedPage&) = delete;

    private:
        QVFolderPDFExporter* exporter_;
    };

    // The common start of convertPDFBegin: keeps format and destination, forgets the earlier
    // run, refuses a destination it may not replace and makes the build folder (with the
    // folders above it). False, with the end's message set, when either string is null (then
    // missingMessage), the destination is refused or the build folder cannot be made.
    bool beginRun(QVString* format, QVString* destination, int pageCount,
                  const char* missingMessage, const FolderOutput& output);
    // The common start of convertPDFPage: adopts the page's cancel flag when the run has none,
    // then refuses a cancelled run or an unreadable page (logged).
    PageStart startPage(Page* page, std::atomic<bool>* flag, bool isOnlyText);
    // The common start of convertPDFEnd: false when the run must end with 1 now, that is a
    // cancelled or failed run (its build folder is deleted first) or one whose begin failed.
    bool runStands(QVPDFInfo* info);
    // Puts the build folder in place at the destination (see the top); 0 once it stands there,
    // else the build folder is deleted and the run fails with a message.
    int placeFolder();
    // Packs the build folder into the archive (see the top); 0 once packed. Otherwise the
    // images are kept as a folder at the destination when nothing is there (a log line
    // beginning with keptLabel says so), a cancelled run keeps nothing, and the run fails with
    // "The <what> could not be packed into <archive>...".
    int packFolder(const char* keptLabel, const char* what);

    // Where the pages write their files; empty outside a run that began.
    const std::string& buildFolder() const { return buildFolder_; }
    // Notes one file the run put in the build folder.
    void noteFile(const std::string& path);
    size_t fileCount() const;
    // Deletes the build folder with the files in it.
    void removeFiles();
    // Keeps what the page event of the page at ordinal says (appended to an earlier message).
    void notePageMessage(int ordinal, const std::string& message);
    bool isCancelled() const;
    // Keeps message for endFailureMessage; 1.
    int fail(const std::string& message);

private:
    mutable std::mutex filesMutex_;
    std::vector<std::string> files_;          // guarded by filesMutex_
    std::map<int, std::string> pageMessages_; // guarded by filesMutex_
    std::atomic<int> pagesEnded_{0};
    FolderOutput output_;
    // The destination without trailing slashes.
    std::string target_;
    std::string buildFolder_;
    bool folderExisted_ = false;
    std::string endMessage_;
};
