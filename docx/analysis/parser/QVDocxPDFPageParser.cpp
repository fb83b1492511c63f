#include "docx/analysis/parser/QVDocxPDFPageParser.h"

#include <cstdlib>
#include <new>

#include "converter/base/options/QVPDFOptions.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/gmem.h"

namespace {

// A page's analysis allocates a few megabytes of small objects (a run per shown string) on the
// worker's thread and frees them when the page is written. The C library grows a thread's heap
// by just what each allocation lacks, one system call per page of memory, and gives the free
// top of the heap back to the system after every page, so the next page faults it in again.
// Reserving in large steps once, on the thread's first page, and keeping a small block at the
// end of the reserve spares both: what lies below a block in use is never given back.
constexpr size_t kWorkerHeapReserve = size_t{8} << 20;
// Below the allocator's threshold for separate mappings, so each step grows the heap itself.
constexpr size_t kWorkerHeapStep = size_t{96} << 10;
constexpr size_t kWorkerHeapFence = 64;

class WorkerHeapReserve {
public:
    WorkerHeapReserve()
    {
        constexpr size_t kSteps = kWorkerHeapReserve / kWorkerHeapStep;
        void* blocks[kSteps] = {};
        for (void*& block : blocks) {
            block = std::malloc(kWorkerHeapStep);
        }
        fence = std::malloc(kWorkerHeapFence);
        // In order of address: each block joins the free one before it.
        for (void* block : blocks) {
            std::free(block);
        }
    }
    ~WorkerHeapReserve() { std::free(fence); }
    WorkerHeapReserve(const WorkerHeapReserve&) = delete;
    WorkerHeapReserve& operator=(const WorkerHeapReserve&) = delete;

private:
    void* fence = nullptr;
};

void reserveWorkerHeap()
{
    thread_local WorkerHeapReserve reserve;
}

} // namespace

QVDocxPDFPageParser::QVDocxPDFPageParser(QVDocxDocument* document, std::atomic<bool>* flag)
    : QVPDFPageParserBase(flag), documentHandle(document),
      joiner([this](const QVShownText& text) { didShowText(text); })
{
    // Every show-text operation becomes one run in the end (the merge by show index).
    joiner.setJoinsKerningSteps(true);
}

QVDocxPDFPageParser::~QVDocxPDFPageParser()
{
    QVReleaseAndClear(currentPage);
    QVReleaseAndClear(clipBoxesOf);
}

QVObject* QVDocxPDFPageParser::pageModel() const
{
    return currentPage;
}

bool QVDocxPDFPageParser::convertPDFPage(Page* page, int pageOrdinal, bool isDocumentFirstPage,
                                         bool isDocumentLastPage, bool onlyText)
{
    if (page == nullptr) {
        QV_LOG("Error: CGPDFPageRef ==> NULL");
        return false;
    }
    reserveWorkerHeap();
    // A page that cannot be parsed fails alone, and its half-built model goes with it.
    try {
        if (!setUpCurrentPageInfo(page, 0)) {
            return false;
        }
        isOnlyText = onlyText;
        isBeforeFirstText = true;
        _reScanPDFPageContent(page, pageOrdinal, isDocumentFirstPage, isDocumentLastPage, onlyText);
        const int angle = currentPage != nullptr ? currentPage->autoRotationOfPDFPage() : 0;
        if (angle > 0 && !isCancelled()) {
            setUpCurrentPageInfo(page, angle);
            _reScanPDFPageContent(page, pageOrdinal, isDocumentFirstPage, isDocumentLastPage,
                                  onlyText);
        }
        if (currentPage == nullptr) {
            return false;
        }
        currentPage->isOCRPage = false;
        currentPage->processPDFPage(onlyText);
        return true;
    } catch (const GMemException&) {
        QV_LOG("QVDocxPDFPageParser: out of memory on page %d", pageOrdinal);
    } catch (const std::bad_alloc&) {
        QV_LOG("QVDocxPDFPageParser: out of memory on page %d", pageOrdinal);
    } catch (...) {
        QV_LOG("QVDocxPDFPageParser: page %d failed", pageOrdinal);
    }
    joiner.reset();
    QVReleaseAndClear(currentPage);
    return false;
}

void QVDocxPDFPageParser::beginPageModel(int pdfPageNumber, int pageOrdinal,
                                         bool isDocumentFirstPage, bool isDocumentLastPage)
{
    mainTextCursor = QVDocxTextCursor();
    textCursor = QVDocxTextCursor();
    isBeforeFirstText = true;
    joinedScanPositions = 0;
    joiner.reset();
    // The boxes are in the page's display space.
    QVReleaseAndClear(clipBoxesOf);
    QVReleaseAndClear(currentPage);
    currentPage = new QVDocxPage(pageSize(), pageTransform, pdfPageNumber, pageOrdinal,
                                 isDocumentFirstPage, isDocumentLastPage, cancelFlag);
    currentPage->document = documentHandle;
    if (documentHandle != nullptr) {
        currentPage->wordOptions = documentHandle->wordOptions();
    }
    currentPage->isHTMLTextFlowOutput =
        documentHandle != nullptr && documentHandle->documentKind() == QVDocxDocument::KindHtml &&
        documentHandle->wordOptions().htmlLayoutMode == 1;
    currentPage->tableLineTolerance = 12.0f;
    // Merged pictures take the resolution the user chose for pictures.
    if (options != nullptr) {
        currentPage->imageResolution = options->imageDPI;
    }
    currentPage->stageObserver = stageObserver;
}

void QVDocxPDFPageParser::_reScanPDFPageContent(Page* page, int pageOrdinal,
                                                bool isDocumentFirstPage, bool isDocumentLastPage,
                                                bool onlyText)
{
    if (page == nullptr || !page->isOk()) {
        QV_LOG("Error: pageA ==> NULL");
        return;
    }
    beginPageModel(page->getNum(), pageOrdinal, isDocumentFirstPage, isDocumentLastPage);
    QVString* workFolder =
        documentHandle != nullptr ? documentHandle->workFolder() : workFolderWithoutDocument;
    scanPage(page, pageOrdinal, workFolder, onlyText);
    endScan();
}

void QVDocxPDFPageParser::endScan()
{
    // A cancelled page keeps its open box or path unfinished; it is not written anyway.
    if (isCancelled()) {
        joiner.reset();
        return;
    }
    joiner.flush();
    currentText = nullptr;
    endTextBoxWritingIfNeed();
    endTextPathWritingIfNeed();
}

void QVDocxPDFPageParser::XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState* state,
                                                          QVString* text, QVSize advance)
{
    if (isCancelled() || currentPage == nullptr) {
        return;
    }
    joiner.add(state, text, advance);
}

void QVDocxPDFPageParser::closeTextForGraphics()
{
    if (isCancelled() || currentPage == nullptr) {
        return;
    }
    joiner.flush();
    currentText = nullptr;
    if (currentPage->isTextBoxWriting || currentPage->isTextPathWriting) {
        endTextBoxWritingIfNeed();
        endTextPathWritingIfNeed();
        textCursor = mainTextCursor;
    }
}
