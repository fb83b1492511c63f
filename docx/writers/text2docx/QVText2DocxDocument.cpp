// The tool's document: work folder, main part, page file, merge and end.
#include "docx/writers/text2docx/QVText2DocxDocument.h"

#include <cstdio>
#include <string>

#include "docx/writers/package/QVDocxPartPaths.h"
#include "docx/writers/text2docx/QVText2DocxPage.h"
#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// A page fragment stands inside w:document and w:body.
constexpr int kPageFragmentDepth = 3;

// A string without characters gives empty text, so paths can be joined from the result without a
// null check.
std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

// The caller owns the new string and releases it after handing it on.
QVString* stringOf(const std::string& text)
{
    return new QVString(static_cast<long>(text.size()), text.c_str());
}

} // namespace

// A page count below 1 becomes 1, so pageFiles_ has at least one slot and the merge expects at
// least one page.
QVText2DocxDocument::QVText2DocxDocument(QVString* outputPath, int pages)
    : pageCount(pages < 1 ? 1 : pages),
      outputPath_(outputPath != nullptr ? outputPath->retain() : new QVString())
{
    pageFiles_.resize(static_cast<size_t>(pageCount));
    merge_.reset(pageCount);
    // "/a/b/out.docx" splits into "/a/b/" and "out.docx". The slash stays with the folder so that
    // the two can simply be joined again; without a slash the folder is empty and the whole text
    // is the name.
    const std::string full = textOf(outputPath_);
    const size_t slash = full.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : full.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    // An empty path or one ending in a slash stops here, before any work folder is made.
    if (name.empty()) {
        fail("The output path names no file.");
        return;
    }
    // The extra byte holds the NUL. Only the name is shortened; the folder in front of it keeps
    // its full length.
    char cut[kWorkFolderNameBytes + 1];
    qv_utf8_copy(cut, sizeof cut, name.c_str());
    QVString* base = stringOf(folder + cut);
    makeWorkFolder(base);
    base->release();
    QV_LOG("savedWorkFolder:%s", textOf(workFolder()).c_str());
}

QVText2DocxDocument::~QVText2DocxDocument()
{
    QVReleaseAndClear(documentWriter_);
    QVReleaseAndClear(outputPath_);
    QV_LOG("QVText2DocxDocument-dealloc");
}

std::string QVText2DocxDocument::pageFilePath(int ordinal) const
{
    return textOf(workFolder()) + QVDocxPartPaths::PageFragment(ordinal);
}

bool QVText2DocxDocument::writeDocumentBegin()
{
    setBeginDocxOptions();
    if (workFolder() == nullptr) {
        return false;
    }
    fonts_ = {{{"pitch", "variable"},
               {"altName", "Times New Roman"},
               {"charset", "0"},
               {"family", "roman"}},
              {{"pitch", "variable"}, {"altName", "Arial"}, {"charset", "0"}, {"family", "swiss"}}};
    mediaFiles_.clear();
    relationships_.clear();
    // The relationship type and the target come from the same name, which keeps each pair matched.
    for (const char* name : {"styles", "fontTable", "theme", "settings", "webSettings"}) {
        const std::string target =
            QVDocxPartPaths::DocumentTarget(QVDocxPartPaths::DocumentPartNamed(name));
        relationships_.push_back({OfficeRelationshipType(name), target, ""});
    }
    // A repeated call releases the earlier writer before its pointer is overwritten.
    QVReleaseAndClear(documentWriter_);
    documentWriter_ = QVDocxPackageParts::OpenMainPart(textOf(workFolder()), false);
    // Pages are accepted only once this is true.
    begun_ = !documentWriter_->hasError();
    if (!begun_) {
        failWrite("The main part of the document could not be written");
    }
    return begun_;
}

bool QVText2DocxDocument::writeDocumentPage2TempFile(QVText2DocxPage* page)
{
    if (page == nullptr || !begun_) {
        return false;
    }
    // Ordinals start at 1 and index pageFiles_ at ordinal - 1, so 0 or pageCount + 1 would reach
    // outside the vector.
    if (page->ordinal < 1 || page->ordinal > pageCount) {
        fail("The page has no place in the document.");
        return false;
    }
    QVFileManagerCreateDirectoryIfNeed(
        (textOf(workFolder()) + QVDocxPartPaths::kWordFolder).c_str());
    const std::string path = pageFilePath(page->ordinal);
    QVString* pathString = stringOf(path);
    auto* writer = new QVXMLFileWriter(pathString, false);
    pathString->release();
    // The fragment stands inside document.xml, whose root declares these prefixes.
    QVDocxPackageParts::SetMainPartPrefixes(writer, false);
    writer->pushNamespaceStack();
    // The fragment has no enclosing elements of its own, so the writer is told the depth it will
    // have after merging.
    writer->depth = kPageFragmentDepth;
    page->writePageBegin();
    page->writePageWithXMLWriter(writer);
    page->writePageEnd();
    // The result is taken before release, because the writer may not outlive it.
    const bool ok = writer->closeFile();
    writer->release();
    // Counts failed attempts too.
    ++writtenPageCount;
    if (!ok) {
        failWrite("The page could not be written");
        return false;
    }
    // The path is stored before the page is marked ready, because the merge looks it up by
    // ordinal. A page that failed returns earlier and is never marked.
    pageFiles_[static_cast<size_t>(page->ordinal - 1)] = path;
    merge_.markReady(page->ordinal);
    QV_LOG("writeDocumentPage2TempFile - End ");
    return true;
}

// Answers false without recording a failure when no main part was ever opened.
bool QVText2DocxDocument::mergeDocumentPageTempFileInOrderIfReady()
{
    if (documentWriter_ == nullptr) {
        return false;
    }
    bool merged = false;
    merge_.take([this, &merged](int ordinal) {
        // Ends a start tag still open in the main part; the raw bytes copied next would otherwise
        // land inside it.
        documentWriter_->writeCloseStartElement();
        // Block by block: the page holds the whole text and may be larger than memory.
        FILE* page = qv_fopen_utf8(pageFiles_[static_cast<size_t>(ordinal - 1)].c_str(), "rb");
        // A file that cannot be opened and a copy that breaks off lead to the same failure below.
        const bool copied = page != nullptr && documentWriter_->fallbackWriteInChunks(page);
        if (page != nullptr) {
            std::fclose(page);
        }
        if (!copied) {
            failWrite("The page could not be merged");
            // Leaves only the callback, so a page merged earlier in this call still makes the
            // result true.
            return;
        }
        ++mergedPageCount;
        merged = true;
    });
    return merged;
}

// Call it after the last merge, since it completes the main part that the pages are copied into.
bool QVText2DocxDocument::writeDocumentEnd()
{
    if (documentWriter_ == nullptr) {
        return false;
    }
    const bool ok = QVDocxPackageParts::FinishMainPart(documentWriter_, viewMode(), zoomPercent());
    if (!ok) {
        failWrite("The main part of the document could not be written");
    }
    return ok;
}
