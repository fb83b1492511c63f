#pragma once
// Base of the outputs written as loose files into a destination folder (page images, extracted
// images), optionally packed into one zip archive at the end. It keeps what such outputs share:
// nothing is merged, every ended page counts for progress, a run notes the files it put in the
// folder so that a cancelled or failed run takes them back (and the folder, when the run made it
// and it is empty), files are moved in without replacing anything, and the end packs the folder
// when asked. Until the end, the noted files (and the folder the run made) are on the process's
// QVPDFUnfinishedPaths.
//
// Threads: startPage, noteFile and notePageMessage run on the page workers at the same time
// (one mutex guards what they share); beginRun, runStands and packFolder run on the conversion
// thread.
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "converter/base/QVPDFExporter.h"

class QVFolderPDFExporter : public QVPDFExporter {
public:
    // Takes what is still noted off the unfinished paths (an exporter driven by hand that never
    // ended); never touches the disk.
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
    // run and notes whether the folder exists. False, with missingMessage as the end's message,
    // when either is null.
    bool beginRun(QVString* format, QVString* destination, int pageCount,
                  const char* missingMessage);
    // The common start of convertPDFPage: adopts the page's cancel flag when the run has none,
    // then refuses a cancelled run or an unreadable page (logged).
    PageStart startPage(Page* page, std::atomic<bool>* flag, bool isOnlyText);
    // The common start of convertPDFEnd: false when the run must end with 1 now, that is a
    // cancelled or failed run (its files are removed first) or one whose begin failed.
    bool runStands(QVPDFInfo* info);
    // Packs the destination into a zip archive. The archive takes the name of a folder this run
    // made, which is deleted once the archive stands (QVReplaceFolder); beside a folder that was
    // there before, the archive is "<folder>.zip" and only the run's own files leave the folder.
    // 0 once packed. Otherwise the files stay at the destination (a log line beginning with
    // keptLabel says so), a cancelled run's files are removed, and the run fails with "The
    // <what> could not be packed into <archive>...".
    int packFolder(const char* keptLabel, const char* what);

    // Notes one file the run put in the destination.
    void noteFile(const std::string& path);
    size_t fileCount() const;
    // Deletes the noted files, then the destination when this run made it and it is empty.
    void removeFiles();
    // Keeps what the page event of the page at ordinal says (appended to an earlier message).
    void notePageMessage(int ordinal, const std::string& message);
    bool isCancelled() const;
    // Keeps message for endFailureMessage; 1.
    int fail(const std::string& message);

private:
    std::vector<std::string> filesCopy() const;
    // Takes the files and the destination off the process's unfinished paths.
    void forgetFiles(const std::vector<std::string>& files) const;

    mutable std::mutex filesMutex_;
    std::vector<std::string> files_;          // guarded by filesMutex_
    std::map<int, std::string> pageMessages_; // guarded by filesMutex_
    std::atomic<int> pagesEnded_{0};
    bool folderExisted_ = false;
    std::string endMessage_;
};
