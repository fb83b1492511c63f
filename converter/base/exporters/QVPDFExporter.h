#pragma once
// Base of every output format's exporter. The page driver drives it: convertPDFBegin once on
// the conversion thread, convertPDFPage and mergeDocumentPageTempFileInOrderIfReady per page on
// several page workers at once, getMergePagesCount after each page, convertPDFEnd once after the
// workers have ended (also after a cancel), convertPDFCancel from the cancelling thread.
// Subclasses guard the state their pages share with their own mutexes.
//
// One path per request:
// - Cancel: cancelFlag is the one cancel channel. The driver stores its flag there before
//   convertPDFBegin and passes the same flag to every convertPDFPage; an exporter polls it and,
//   once it is raised, stops and keeps nothing. convertPDFCancel only tells that the flag has
//   been raised, for an exporter that waits on work of its own.
// - Failure: a run that failed for the driver's reasons (the output could not begin, no page
//   worker could start or open the document) is told through convertPDFEnd's QVPDFInfo; the
//   exporter then keeps nothing, as after a cancel. A page that failed never fails the run.
// - Page messages: what a page's progress event says besides ok (why it failed, what it left
//   out) comes from takePageMessage, asked on the page's worker right after its convertPDFPage.
// - Exceptions: no operation throws. An exporter catches what its own work throws and fails
//   that page (it alone knows what to undo for it); the driver's one guard around each call is
//   the last boundary, not a substitute.
//
// Ownership: the exporter owns outputFormat and destPath (one reference each); options and
// cancelFlag are borrowed from the converter and the driver.
#include <atomic>
#include <string>

class Page;
class QVPDFOptions;
class QVString;

// What the driver tells convertPDFEnd about the run. Null (a caller driving an exporter by hand)
// reads as a run that did not fail.
struct QVPDFInfo {
    // The run failed for the driver's reasons: keep nothing, as after a cancel. The end's result
    // is then not asked for.
    bool runFailed = false;
};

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
    // the valid requested pages. cancelFlag is the run's cancelFlag again. True when the page
    // was written.
    virtual bool convertPDFPage(Page* page, int pageIndex, int ordinal, int pageCount,
                                std::atomic<bool>* cancelFlag, bool isOnlyText);
    // Finishes the output, or after a cancel or a failed run (info->runFailed) removes what was
    // made. 0 means the output was written; any other value fails a run that had not failed
    // yet, with endFailureMessage(). A cancelled run ends as cancelled whatever the result.
    virtual int convertPDFEnd(QVPDFInfo* info);
    virtual int convertPDFAllPages();
    // The run's cancelFlag has been raised. The base raises it too (a no-op under the driver),
    // so that a caller driving an exporter by hand can cancel through this call.
    virtual void convertPDFCancel();
    // The message of a failed convertPDFEnd, or null for the driver's generic one. The text
    // belongs to the exporter. Asked after convertPDFBegin too: a message then means the output
    // could not begin, and the run fails before any page.
    virtual const char* endFailureMessage();
    // What the progress event of the page at ordinal says (why it failed, what it left out),
    // taken once; empty when there is nothing to say, as the base always answers.
    virtual std::string takePageMessage(int ordinal);

    QVString* outputFormat = nullptr;
    QVString* destPath = nullptr;
    QVPDFOptions* options = nullptr;
    // The one cancel channel (above): set before convertPDFBegin and kept through convertPDFEnd.
    // Atomic because an exporter driven by hand without it may take its pages' flag on a worker.
    std::atomic<std::atomic<bool>*> cancelFlag{nullptr};
};
