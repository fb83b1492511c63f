/*
 * Writes the converted pages into a work folder and joins them, in page order, into one docx main
 * part or one text file. writeDocumentBegin opens the output, writeDocumentPage2TempFile writes
 * each page to its own file, and the merge methods append the files that are ready. finishDocument
 * merges what remains, closes the main part and starts the packing. Page files are written outside
 * the locks; pagesLock_ guards the counters, the merge state and the file paths, while fonts and
 * relationships have locks of their own.
 */
#include "docx/writers/document/QVDocxDocument.h"

#include <cstring>
#include <string>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "docx/writers/package/QVDocxPartPaths.h"
#include "docx/writers/utilities/QVDocxFontsUsed.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "foundation/writers/QVXMLFileWriter.h"

// Compared with 2007, 2009 and 2010 below. With 2006 none of these match, so the
// styles-with-effects relationship is left out and the main part helpers are passed false.
const int gl_wordVersion = 2006;

namespace {
// The bytes of a string; empty for null or an empty string without a buffer.
std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

// Nesting of a page fragment where it stands in document.xml (w:document, w:body, and the
// section's own level); the writers do not indent, so it changes nothing visible.
constexpr int kPageFragmentDepth = 3;

// The caller owns the new string and must release it.
QVString* stringOf(const std::string& text)
{
    return new QVString(static_cast<long>(text.size()), text.c_str());
}

// The first bytes of name, at most limit, never ending inside a UTF-8 character.
std::string cutAtCharacter(const std::string& name, size_t limit)
{
    if (name.size() <= limit) {
        return name;
    }
    size_t end = limit;
    // Step back over continuation bytes to the start of the character that would be split.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

// Codes are matched exactly and in lower case; null and any unknown code, "TXT" included, select
// docx.
int kindForCode(const char* code)
{
    if (code == nullptr) {
        return QVDocxDocument::KindDocx;
    }
    if (std::strcmp(code, "txt") == 0) {
        return QVDocxDocument::KindText;
    }
    if (std::strcmp(code, "rtf") == 0) {
        return QVDocxDocument::KindRtf;
    }
    if (std::strcmp(code, "html") == 0) {
        return QVDocxDocument::KindHtml;
    }
    if (std::strcmp(code, "json") == 0) {
        return QVDocxDocument::KindJson;
    }
    if (std::strcmp(code, "md") == 0) {
        return QVDocxDocument::KindMd;
    }
    return QVDocxDocument::KindDocx;
}

} // namespace

QVDocxDocument::QVDocxDocument(QVString* outputFormat, QVString* outputPath, int pageCount)
    : QVDocxDocument(outputFormat, outputPath, pageCount, QVPDF2WordOptions())
{ }

QVDocxDocument::QVDocxDocument(QVString* outputFormat, QVString* outputPath, int pageCount,
                               const QVPDF2WordOptions& options)
    : options_(options)
{
    const char* path = QVString::CharsOf(outputPath);
    outputPath_ = stringOf(path != nullptr ? path : "");
    kind_ = kindForCode(QVString::CharsOf(outputFormat));
    // A negative count becomes 0, in which case every ordinal is out of range and no page is
    // accepted; a count above kMaxPageCount is held there.
    pageCount_ = pageCount > 0 ? (pageCount < kMaxPageCount ? pageCount : kMaxPageCount) : 0;
    merge_.reset(pageCount_);
    // One slot more than the page count lets the one-based ordinal index the list directly; slot 0
    // stays unused.
    pageFiles_.assign(static_cast<size_t>(pageCount_) + 1, std::string());

    // The work folder is named after the output, cut so that a long name (128 CJK characters
    // are 384 bytes) still fits the file system's name limit with the dot and a suffix.
    const std::string full = textOf(outputPath_);
    // Only the last path component is shortened. The folder part keeps its trailing slash, so
    // joining the two needs no separator, and a path without a slash has an empty folder.
    const size_t slash = full.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : full.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    QVString* base = stringOf(folder + cutAtCharacter(name, kWorkFolderNameBytes));
    makeWorkFolder(base);
    base->release();
}

QVDocxDocument::~QVDocxDocument()
{
    QVReleaseAndClear(documentWriter_);
    QVReleaseAndClear(textWriter_);
    QVReleaseAndClear(outputPath_);
    QV_LOG("QVDocxDocument-dealloc");
}

// HTML and docx are the kinds that answer false.
bool QVDocxDocument::isOutputFormatOnlyText() const
{
    return kind_ == KindText || kind_ == KindRtf || kind_ == KindJson || kind_ == KindMd;
}

std::string QVDocxDocument::textOutputPath() const
{
    return textOf(workFolder()) + "/document.txt";
}

// An empty result means that this kind has no page files; writeDocumentPage2TempFile relies on it
// to skip both writing and merging for rtf, html, json and md.
std::string QVDocxDocument::pageFilePath(int ordinal) const
{
    const std::string folder = textOf(workFolder());
    switch (kind_) {
    case KindDocx:
        return folder + QVDocxPartPaths::PageFragment(ordinal);
    case KindText:
        return folder + "/page-" + std::to_string(ordinal) + ".txt";
    default:
        return std::string();
    }
}

// ---------------------------------------------------------------------------------------------
// Beginning

void QVDocxDocument::setDefaultFontTable()
{
    // Clearing first means that a repeated beginning starts again from these two fonts instead of
    // adding them twice. Fonts found in the pages come later through collectFontsUsed.
    std::lock_guard<std::mutex> lock(fontLock_);
    fonts_.clear();
    fonts_.push_back({{"name", "Times New Roman"},
                      {"altName", "Times New Roman"},
                      {"charset", "00"},
                      {"family", "roman"},
                      {"pitch", "variable"}});
    fonts_.push_back({{"name", "Arial"},
                      {"altName", "Arial"},
                      {"charset", "00"},
                      {"family", "swiss"},
                      {"pitch", "variable"}});
}

void QVDocxDocument::collectFontsUsed(const QVDocxFontsUsed& used)
{
    for (const QVDocxFontsUsed::Font& font : used.fonts()) {
        collectFontNamed(font.name.c_str(), font.serif);
    }
}

void QVDocxDocument::setDefaultRelationships()
{
    const bool effects = gl_wordVersion == 2009 || gl_wordVersion == 2010;
    // Media files and relationships are cleared together under one lock, so another thread holding
    // mediaLock_ never sees one list reset and the other not.
    std::lock_guard<std::mutex> lock(mediaLock_);
    mediaFiles_.clear();
    relationships_.clear();
    for (const char* name : {"styles", "fontTable", "theme", "settings", "webSettings"}) {
        const std::string type = OfficeRelationshipType(name);
        const std::string target =
            QVDocxPartPaths::DocumentTarget(QVDocxPartPaths::DocumentPartNamed(name));
        relationships_.push_back({type, target, ""});
    }
    if (effects) {
        relationships_.push_back(
            {"http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects",
             QVDocxPartPaths::DocumentTarget(QVDocxPartPaths::kStylesWithEffects), ""});
    }
}

void QVDocxDocument::setDocumentWriterDefaults(QVXMLFileWriter* writer)
{
    QVDocxPackageParts::SetMainPartPrefixes(writer, gl_wordVersion == 2007);
}

bool QVDocxDocument::setDefaultDocumentWriter()
{
    QVReleaseAndClear(documentWriter_);
    documentWriter_ =
        QVDocxPackageParts::OpenMainPart(textOf(workFolder()), gl_wordVersion == 2007);
    if (documentWriter_->hasError()) {
        return false;
    }
    // A stream that cannot start changes nothing: the zip step deflates the part.
    mainPartDeflater_.start(textOf(workFolder()) + QVDocxPartPaths::kDocument);
    return true;
}

// Must succeed before pages are written: while begun_ is false, pages are counted but produce no
// file. Docx and text open an output here; the other kinds open nothing and succeed as soon as the
// work folder exists.
bool QVDocxDocument::writeDocumentBegin()
{
    setBeginDocxOptions();
    if (workFolder() == nullptr) {
        return false;
    }
    bool ok = true;
    if (kind_ == KindDocx) {
        setDefaultFontTable();
        setDefaultRelationships();
        ok = setDefaultDocumentWriter();
        if (!ok) {
            failWrite("The main part of the document could not be written");
        }
    } else if (kind_ == KindText) {
        QVReleaseAndClear(textWriter_);
        QVString* path = stringOf(textOutputPath());
        textWriter_ = new QVTextFileWriter(path, true);
        path->release();
        ok = !textWriter_->hasError();
        if (!ok) {
            failWrite("The text output could not be written");
        }
    }
    begun_ = ok;
    return ok;
}

void QVDocxDocument::setBeginDocxOptions()
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    writtenPageCount_ = 0;
    mergedPageCount_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Pages

void QVDocxDocument::writeDocumentPage2TempFile(QVDocxPage* page)
{
    if (page == nullptr) {
        return;
    }
    const int ordinal = page->pageOrdinal;
    // A page outside the range is dropped before it is counted, which also keeps the index into
    // pageFiles_ valid.
    if (ordinal < 1 || ordinal > pageCount_) {
        QV_LOG("QVDocxDocument: page ordinal %d outside 1..%d", ordinal, pageCount_);
        return;
    }
    const std::string path = pageFilePath(ordinal);
    bool ok = true;
    if (!path.empty() && begun_) {
        QVString* pathString = stringOf(path);
        if (kind_ == KindDocx) {
            QVFileManagerCreateDirectoryIfNeed(
                (textOf(workFolder()) + QVDocxPartPaths::kWordFolder).c_str());
            auto* writer = new QVXMLFileWriter(pathString, false);
            // The fragment stands inside document.xml, whose root declares these prefixes.
            setDocumentWriterDefaults(writer);
            writer->pushNamespaceStack();
            writer->depth = kPageFragmentDepth;
            QVDocxFontsUsed used;
            {
                QVDocxFontsUsed::Scope gathering(&used);
                page->writePageBegin();
                page->writePageWithXMLWriter(writer, false);
                page->writePageEnd();
            }
            // Closing gives the verdict on the whole file, so the page is marked ready only after
            // it; a merge must not read a file that is still open for writing.
            ok = writer->closeFile();
            writer->release();
            collectFontsUsed(used);
        } else {
            auto* writer = new QVTextFileWriter(pathString, false);
            page->writePageBegin();
            page->writePageWithWriter_TXT(writer, false);
            page->writePageEnd();
            ok = writer->closeFile();
            writer->release();
        }
        pathString->release();
        if (!ok) {
            failWrite("Page " + std::to_string(ordinal) + " could not be written");
        }
    }

    // Marking the page ready and storing its path happen under one lock, so a merge on another
    // thread cannot find a ready page with an empty path.
    std::lock_guard<std::mutex> lock(pagesLock_);
    ++writtenPageCount_;
    if (path.empty() || !begun_) {
        return;
    }
    if (!ok) {
        // A page file that could not be written is passed over: the run already failed.
        merge_.markFailed(ordinal);
    } else if (merge_.markReady(ordinal)) {
        pageFiles_[static_cast<size_t>(ordinal)] = path;
    }
}

// True means that the page was accepted, not that its file was written; a write error is reported
// through failWrite. A null model or one of another type fails the cast and gives false.
bool QVDocxDocument::writeParsedPage(QVObject* pageModel)
{
    auto* page = dynamic_cast<QVDocxPage*>(pageModel);
    if (page == nullptr || page->pageOrdinal < 1 || page->pageOrdinal > pageCount_) {
        return false;
    }
    writeDocumentPage2TempFile(page);
    return true;
}

// Writes straight into the open output without a page file. Pages therefore appear in the order of
// the calls, and nothing here sorts them by ordinal.
void QVDocxDocument::writeDocumentPage(QVDocxPage* page)
{
    if (page == nullptr) {
        return;
    }
    page->writePageBegin();
    if (kind_ == KindDocx && documentWriter_ != nullptr) {
        QVDocxFontsUsed used;
        {
            QVDocxFontsUsed::Scope gathering(&used);
            std::lock_guard<std::mutex> lock(pagesLock_);
            documentWriter_->writeCloseStartElement();
            page->writePageWithXMLWriter(documentWriter_, false);
        }
        collectFontsUsed(used);
    } else if (kind_ == KindText && textWriter_ != nullptr) {
        std::lock_guard<std::mutex> lock(pagesLock_);
        page->writePageWithWriter_TXT(textWriter_, false);
    }
    page->writePageEnd();
    // The locks taken in the branches above ended with their blocks; a std::mutex must not be
    // locked again by the thread that already holds it.
    std::lock_guard<std::mutex> lock(pagesLock_);
    ++writtenPageCount_;
    QV_LOG("writeDocumentPage - End");
}

// Tells the merge to pass over this ordinal, so that the pages after it need not wait for a file
// that will not come.
void QVDocxDocument::pageFailed(int ordinal)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    merge_.markFailed(ordinal);
}

// The caller must hold pagesLock_, as the paths, the merge state and the shared writers are used
// here without locking. With all false only the pages whose turn has come are appended; with all
// true gaps are skipped. Returns whether any page was taken.
bool QVDocxDocument::mergeLocked(bool all)
{
    const auto append = [this](int ordinal) {
        const std::string& path = pageFiles_[static_cast<size_t>(ordinal)];
        bool ok = true;
        if (kind_ == KindDocx && documentWriter_ != nullptr) {
            // The first page closes the w:body start tag left open by the beginning.
            documentWriter_->writeCloseStartElement();
            ok = documentWriter_->writeFile(path.c_str());
        } else if (kind_ == KindText && textWriter_ != nullptr) {
            ok = textWriter_->writeFile(path.c_str());
        }
        // A failed append is reported but still counted as merged, and the merge goes on with the
        // next page.
        if (!ok) {
            failWrite("Page " + std::to_string(ordinal) + " could not be merged");
        }
        ++mergedPageCount_;
    };
    const bool merged = merge_.take(append, all) > 0;
    if (merged && kind_ == KindDocx) {
        // Signalled once for the whole batch, after its last page has been handed to the writer.
        mainPartDeflater_.noteWritten();
    }
    return merged;
}

bool QVDocxDocument::mergeDocumentPageTempFileInOrderIfReady()
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    return mergeLocked(false);
}

// Counts pages handled, including those whose file failed or whose kind has no page file, so it
// can be higher than the merged count.
int QVDocxDocument::getWritePagesCount()
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    return writtenPageCount_;
}

int QVDocxDocument::getMergePagesCount()
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    return mergedPageCount_;
}

// ---------------------------------------------------------------------------------------------
// End

void QVDocxDocument::writeDocumentEnd()
{
    {
        // Pages behind an ordinal that never arrived still reach the output, in order.
        std::lock_guard<std::mutex> lock(pagesLock_);
        mergeLocked(true);
    }
    // Only docx has closing markup to write, so the other kinds are done once their pages are
    // merged.
    if (kind_ != KindDocx || documentWriter_ == nullptr) {
        return;
    }
    if (!QVDocxPackageParts::FinishMainPart(documentWriter_, viewMode(), zoomPercent())) {
        failWrite("The main part of the document could not be written");
    }
}

// The order matters, because packing needs a main part that is already complete. The result is
// that of the packing step.
bool QVDocxDocument::finishDocument(QVPDFInfo* info)
{
    writeDocumentEnd();
    return packetZipFileIfNeed(info);
}

// Run this only after merging, which reads the files through these same paths, and when no page is
// being written, because pageFiles_ is read here without pagesLock_. Empty slots belong to pages
// that failed or never arrived and are skipped.
void QVDocxDocument::deletePageFiles()
{
    for (int ordinal = 1; ordinal <= pageCount_; ++ordinal) {
        const std::string& path = pageFiles_[static_cast<size_t>(ordinal)];
        if (!path.empty()) {
            QVFileManagerDeleteItem(path.c_str());
        }
    }
}
