#pragma once
// Base of every output format's exporter. The page driver drives it: convertPDFBegin once on
// the conversion thread, convertPDFPage and mergeDocumentPageTempFileInOrderIfReady per page on
// several page workers at once, getMergePagesCount after each page, convertPDFEnd once after the
// workers have ended (also after a cancel), convertPDFCancel from the cancelling thread.
// Subclasses guard the state their pages share with their own mutexes.
//
// Ownership: the exporter owns outputFormat and destPath (one reference each); options and
// cancelFlag are borrowed from the converter and the driver.
#include <atomic>

class Page;
class QVPDFOptions;
class QVString;

// Describes the document for convertPDFEnd; nothing creates one, so exporters accept null.
struct QVPDFInfo;

class QVPDFExporter {
public:
    QVPDFExporter() = default;
    virtual ~QVPDFExporter();
    QVPDFExporter(const QVPDFExporter&) = delete;
    QVPDFExporter& operator=(const QVPDFExporter&) = delete;

    // Pages written to temporary parts so far.
    virtual int getWritePagesCount();
    // Pages merged into the output so far; read after every page for the progress event.
    virtual int getMergePagesCount();
    // Appends every ready page, in page order, to the output.
    virtual bool mergeDocumentPageTempFileInOrderIfReady();
    // Retains each non-null string into outputFormat and destPath.
    virtual void convertPDFBegin(QVString* outputFormat, QVString* destPath, int pageCount);
    // One page: pageIndex is the 1-based PDF page number, ordinal the 1-based position among
    // the valid requested pages. True when the page was written.
    virtual bool convertPDFPage(Page* page, int pageIndex, int ordinal, int pageCount,
                                std::atomic<bool>* cancelFlag, bool isOnlyText);
    // Finishes the output. 0 means the output was written (or, after a cancel, that the
    // exporter kept what it chose to keep); any other value is a failure that ends the
    // conversion as failed with endFailureMessage().
    virtual int convertPDFEnd(QVPDFInfo* info);
    virtual int convertPDFAllPages();
    virtual void convertPDFCancel();
    // The message of a failed convertPDFEnd, or null for the driver's generic one. The text
    // belongs to the exporter. Asked after convertPDFBegin too: a message then means the output
    // could not begin, and the run fails before any page.
    virtual const char* endFailureMessage();

    QVString* outputFormat = nullptr;
    QVString* destPath = nullptr;
    QVPDFOptions* options = nullptr;
    // Atomic because every page call may store it again from its own worker; the driver also
    // sets it before the first page.
    std::atomic<std::atomic<bool>*> cancelFlag{nullptr};
};
