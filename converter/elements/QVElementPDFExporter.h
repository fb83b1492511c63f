#pragma once
// The "elements" output: the images every requested page draws extracted as image files
// ("3-Im1.jpeg", "5-Im7-Masked.png", see QVElementImageExtractor) into the destination folder,
// optionally packed into one zip archive at the end. Quality and zip choice come from the
// request's element options.
//
// Files are extracted into a private work folder of the conversion (mode 0700 under $TMPDIR,
// one fresh sub-folder per page call) and moved into the run's build folder without ever
// replacing a file there: the same page requested twice fails the second time, and the run goes
// on. The build folder becomes the destination whole at the end, replacing an earlier elements
// output there (QVFolderPDFExporter). The work folder is removed at the end, also after a cancel.
//
// Threads: convertPDFPage runs on up to 16 page workers at once; they share the build folder
// and the list of files moved, guarded by one mutex. convertPDFBegin and convertPDFEnd run on
// the conversion thread.
//
// Outcome of a run: a page without images succeeds and writes nothing (the folder is still
// made); a page that draws an image that cannot be decoded or written keeps its other images and
// fails, its page event naming the image; a cancelled or failed run leaves the destination as it
// was; a failed archive keeps the images as a folder at the destination and fails the run with
// a message.
#include <atomic>
#include <mutex>
#include <string>

#include "converter/base/exporters/QVFolderPDFExporter.h"

class QVElementPDFExporter : public QVFolderPDFExporter {
public:
    QVElementPDFExporter() = default;
    // Removes the work folder if the end was never reached.
    ~QVElementPDFExporter() override;

    // Keeps the format and destination (both required), refuses a destination that is not an
    // earlier elements output and makes the build and the private work folder.
    void convertPDFBegin(QVString* outputFormat, QVString* destPath, int pageCount) override;
    // Extracts the images one page draws; true unless the page could not be read to its end,
    // an image it draws was left out or a file could not be moved into the build folder.
    bool convertPDFPage(Page* page, int pageIndex, int ordinal, int pageCount,
                        std::atomic<bool>* cancelFlag, bool isOnlyText) override;
    // Removes the work folder and puts the folder in place, or packs it when asked
    // (zipOutput); 0 when the output stands.
    int convertPDFEnd(QVPDFInfo* info) override;

    // The private work folder of the running conversion; empty outside one. For tests.
    std::string workFolder() const;

private:
    void removeWorkFolder();

    mutable std::mutex mutex_;
    std::string workFolder_; // guarded by mutex_
    // One page at a time moves its images into the output, so that a page converted twice
    // lands whole once and fails whole the second time.
    std::mutex movesMutex_;
};
