/*
 * Takes page models from several page workers and turns them into one sheet part per page, or into
 * a single combined sheet. A page comes in through writeParsedPage or writeDocumentPage and, if it
 * holds a turn, waits in the turn queue until its sheet may be filled. With separate sheets it is
 * then written straight to its own part; in all-in-one mode it is stored by number until the merge
 * step appends it in page order. The mutex guards the sheet states, counts, stored pages and merge
 * order, while file writes of separate pages happen outside it. A failed page must be reported
 * through pageFailed, or the pages behind it keep waiting.
 */
#include "xlsx/document/QVExcelDocument.h"

#include <cstring>
#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVDictionary.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "xlsx/document/QVExcelAIOSWriter.h"
#include "xlsx/package/QVExcelPartPaths.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/sheet/QVExcelSheetTurns.h"
#include "xlsx/styles/QVExcelStyle.h"

namespace {

// Storing and merging must build the key the same way; sheet 3 is kept under "Page_3".
std::string pageKey(int sheetNumber)
{
    return "Page_" + std::to_string(sheetNumber);
}

} // namespace

QVExcelDocument::QVExcelDocument(QVString* outputFormat, QVString* destinationPath, int pageCount)
    : QVExcelDocument(outputFormat, destinationPath, pageCount, QVExcelOptionValues())
{ }

// A null destination becomes an empty string. Format, counts and state table are settled before
// the work folder is made, because the part names and the combined writer depend on them.
QVExcelDocument::QVExcelDocument(QVString* outputFormat, QVString* destinationPath, int pageCount,
                                 const QVExcelOptionValues& options)
    : destinationPath_(destinationPath ? new QVString(destinationPath) : new QVString()),
      pages_(new QVDictionary()), relationships_(new QVArray()), media_(new QVArray()),
      sheetRIds_(new QVArray()), options_(options)
{
    pageCount_ = pageCount > 0 ? pageCount : 0;
    sheetCount_ = pageCount_;
    allInOne_ = options_.allInOneSheet;
    addToRow_ = options_.allInOneSheetAddToRow;
    // The requested format decides: a destination named "R.XLSX" or "R" still gets the kind
    // that was asked for. Without a code the extension decides, exactly ("XLSX" is CSV).
    const char* code = QVString::CharsOf(outputFormat);
    // Only the exact codes "xlsx" and "csv" count. "csv" with destination "R.xlsx" gives CSV,
    // while any other code, "XLSX" included, falls through to the extension.
    if (code != nullptr && (std::strcmp(code, "xlsx") == 0 || std::strcmp(code, "csv") == 0)) {
        isXlsx_ = std::strcmp(code, "xlsx") == 0;
    } else {
        const char* extension = QVString::CharsOf(destinationPath_->pathExtension());
        isXlsx_ = extension != nullptr && std::strcmp(extension, "xlsx") == 0;
    }
    // One slot more than there are pages, so sheet numbers index directly from 1: three pages need
    // slots 0 to 3, and slot 0 stays unused.
    sheetStates_.assign(static_cast<size_t>(pageCount_) + 1, SheetState::None);
    merge_.reset(pageCount_);
    turns_ = new QVExcelSheetTurns(pageCount_);

    makeWorkFolder(destinationPath_);
    sharedStrings_ = new QVExcelSharedStrings(workFolder(), options_);
    style_ = new QVExcelStyle(options_);
    // Without a work folder there is nowhere to put parts: the combined writer stays null and
    // writeDocumentBegin answers false.
    if (workFolder() == nullptr) {
        return;
    }
    const std::string firstSheet =
        isXlsx_ ? QVExcelPartPaths::Worksheet(1) : QVExcelPartPaths::CsvSheet(1);
    QVString* sheetPath = workFolder()->stringByAppendingChars(firstSheet.c_str());
    if (isXlsx_ && !sharedStrings_->writeStringItemsBegin()) {
        fail("The shared strings of the workbook could not be written.");
    }
    // The combined sheet takes the path of sheet 1, so the document has one sheet however many
    // pages it has.
    if (allInOne_) {
        sheetCount_ = 1;
        const QVExcelAIOSWriter::Output output =
            isXlsx_ ? QVExcelAIOSWriter::Output::Worksheet : QVExcelAIOSWriter::Output::CSV;
        aiosWriter_ = new QVExcelAIOSWriter(sheetPath, output);
    }
}

QVExcelDocument::~QVExcelDocument()
{
    // Parked pages hold the turns: they are let go first.
    if (turns_ != nullptr) {
        turns_->clear();
    }
    QVReleaseAndClear(aiosWriter_);
    QVReleaseAndClear(pages_);
    QVReleaseAndClear(relationships_);
    QVReleaseAndClear(media_);
    QVReleaseAndClear(sheetRIds_);
    QVReleaseAndClear(sharedStrings_);
    QVReleaseAndClear(style_);
    QVReleaseAndClear(turns_);
    QVReleaseAndClear(destinationPath_);
}

QVExcelDocument* QVExcelDocument::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelDocument::idClassName()
{
    return typeid(QVExcelDocument*).name();
}

const char* QVExcelDocument::className()
{
    return "QVExcelDocument";
}

bool QVExcelDocument::writeDocumentBegin()
{
    QVReleaseAndClear(media_);
    media_ = new QVArray();
    setPresentationRelationships();
    std::lock_guard<std::mutex> lock(mutex_);
    writtenPages_ = 0;
    return workFolder() != nullptr && !hasError();
}

void QVExcelDocument::writeDocumentPage(QVExcelPage* page)
{
    if (page == nullptr) {
        QV_LOG("Error: writeDocumentPage - currentPageA is null");
        return;
    }
    const int number = page->sheetNumber;
    if (number < 1 || number > pageCount_) {
        // Its part would not be named by the package.
        QV_LOG("Error: writeDocumentPage - sheet number %d out of range", number);
        return;
    }
    // A page without a turn is written at once by the calling worker.
    if (!page->holdsTurn()) {
        writeFilledPage(page);
        return;
    }
    // The page waits for its sheet's turn; the pages whose turn came are written here, outside
    // every lock, by this worker.
    writeFilledPages(turns_->arrive(number, page, fillStep()));
}

// The step captures nothing, so it does not depend on this document's state; models that are not
// pages are passed over.
QVExcelSheetTurns::FillStep QVExcelDocument::fillStep()
{
    return [](QVObject* model) {
        if (auto* page = dynamic_cast<QVExcelPage*>(model)) {
            page->fillSheetValues();
        }
    };
}

// Each page in the list comes with a reference that must be released here, whether its write
// succeeds or throws.
void QVExcelDocument::writeFilledPages(std::vector<QVObject*> pages)
{
    size_t next = 0;
    try {
        for (; next < pages.size(); ++next) {
            writeFilledPage(dynamic_cast<QVExcelPage*>(pages[next]));
            pages[next]->release();
        }
    } catch (...) {
        // Starts at the page whose write threw, since its release was skipped. With three pages
        // and a throw at index 1, pages 1 and 2 are released here; page 0 already was.
        for (; next < pages.size(); ++next) {
            pages[next]->release();
        }
        throw;
    }
}

void QVExcelDocument::writeFilledPage(QVExcelPage* page)
{
    if (page == nullptr) {
        return;
    }
    const int number = page->sheetNumber;
    bool written = true;
    // Done before the lock is taken, so workers can write different sheets at the same time.
    if (!allInOne_) {
        written = isXlsx_ ? page->writePageSheet() : page->writePageCSV();
    }

    std::lock_guard<std::mutex> lock(mutex_);
    if (allInOne_) {
        pages_->setObjectForKey(page, pageKey(number).c_str());
        merge_.markReady(number);
    } else {
        sheetStates_[static_cast<size_t>(number)] =
            written ? SheetState::Written : SheetState::WriteFailed;
        // Separate sheets have no merge step, so the page counts as merged right away, even when
        // its write failed.
        ++mergedPages_;
    }
    ++writtenPages_;
}

// True means the page was accepted, not that its part was written; a failed write shows only in
// the sheet state.
bool QVExcelDocument::writeParsedPage(QVObject* pageModel)
{
    auto* page = dynamic_cast<QVExcelPage*>(pageModel);
    if (page == nullptr || page->sheetNumber < 1 || page->sheetNumber > pageCount_) {
        return false;
    }
    writeDocumentPage(page);
    return true;
}

// The caller must hold mutex_.
void QVExcelDocument::mergeStoredPagesLocked(bool all)
{
    if (aiosWriter_ == nullptr) {
        return;
    }
    merge_.take(
        [this](int number) {
            const std::string key = pageKey(number);
            auto* page = dynamic_cast<QVExcelPage*>(pages_->objectForKey(key.c_str()));
            if (page == nullptr) {
                return;
            }
            if (addToRow_) {
                aiosWriter_->collectPageXMLToRow(page);
            } else {
                aiosWriter_->collectPageXMLToColumn(page);
            }
            // Only after the append, as the dictionary may hold the last reference to the page.
            pages_->removeObjectForKey(key.c_str());
            ++mergedPages_;
        },
        all);
}

// The result speaks only for the shared strings, so CSV output answers false even when pages were
// merged.
bool QVExcelDocument::mergeDocumentPageTempFileInOrderIfReady()
{
    if (allInOne_) {
        std::lock_guard<std::mutex> lock(mutex_);
        mergeStoredPagesLocked(false);
    }
    // The shared strings take their own lock, never while ours is held. CSV output has no
    // shared-strings part: what the pages collected is let go instead of kept to the end.
    if (!isXlsx_) {
        sharedStrings_->dropPending();
        return false;
    }
    return sharedStrings_->writeInOrderIfReady();
}

void QVExcelDocument::pageFailed(int sheetNumber)
{
    // The sheets behind it no longer wait for its turn (a lock of its own, taken alone); those
    // parked behind it are written now.
    turns_->end(sheetNumber);
    // Must run before mutex_ is taken: writeFilledPage locks it itself, and a second lock by the
    // same thread would deadlock.
    writeFilledPages(turns_->advance(fillStep()));
    std::lock_guard<std::mutex> lock(mutex_);
    if (sheetNumber < 1 || sheetNumber > pageCount_) {
        return;
    }
    SheetState& state = sheetStates_[static_cast<size_t>(sheetNumber)];
    // A sheet whose write has already ended keeps its recorded result.
    if (state == SheetState::None) {
        state = SheetState::Failed;
    }
    merge_.markFailed(sheetNumber);
    // Later pages may already wait behind this number.
    if (allInOne_) {
        mergeStoredPagesLocked(false);
    }
}

void QVExcelDocument::noteSheetLimitExceeded()
{
    limitExceeded_.store(true);
}

int QVExcelDocument::getWritePagesCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return writtenPages_;
}

// In all-in-one mode this trails the written count while stored pages wait for an earlier number.
int QVExcelDocument::getMergePagesCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mergedPages_;
}

void QVExcelDocument::writeDocumentEnd()
{ }

// Packaging reports success as 0, which becomes true here.
bool QVExcelDocument::finishDocument(QVPDFInfo* info)
{
    writeDocumentEnd();
    return packetZipFileIfNeed(info) == 0;
}
