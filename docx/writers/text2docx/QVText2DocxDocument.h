#pragma once
// The output document of the text-to-DOCX tool: one page, written into a page file in the
// hidden work folder, merged into word/document.xml, then packaged with the shared DOCX part
// writers and zipped into the output. Differences from the PDF document's package: core.xml
// always holds dc:creator and cp:lastModifiedBy (empty when unset), settings.xml has no
// proofState and carries characterSpacingControl, and the styles template is the tool's own.
//
// Work folder: "." + the output's name cut to 128 bytes on a character boundary, made fresh
// (mode 0700) by the package writer; a taken name gets a free one, and only the folder this
// document made is ever deleted. Failures are sticky: the first one is kept as the message,
// packetZipFileIfNeed then removes the work folder and answers false, and no output is left.
//
// Concurrency: one thread, the caller's; no locks.
// Ownership: plain new/delete by the tool's entry; pages are borrowed for one call.
#include <string>
#include <vector>

#include "converter/base/package/QVPDFOrderedMerge.h"
#include "converter/base/package/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"

class QVString;
class QVText2DocxPage;
class QVXMLFileWriter;
struct QVPDFInfo;

class QVText2DocxDocument : public QVPDFPackageWriter {
public:
    // Bytes of the work folder's name after its leading '.'.
    static constexpr size_t kWorkFolderNameBytes = 128;

    // Retains outputPath and makes the work folder (check workFolder() for success).
    QVText2DocxDocument(QVString* outputPath, int pageCount);
    ~QVText2DocxDocument() override;
    QVText2DocxDocument(const QVText2DocxDocument&) = delete;
    QVText2DocxDocument& operator=(const QVText2DocxDocument&) = delete;

    // Each answers false (failure recorded) when its files could not be written.
    bool writeDocumentBegin();
    bool writeDocumentPage2TempFile(QVText2DocxPage* page);
    // True when this call merged a page.
    bool mergeDocumentPageTempFileInOrderIfReady();
    bool writeDocumentEnd();
    // The parts, the zip into the output and the removal of the work folder; the record is not
    // read. False with the work folder removed when anything failed.
    bool packetZipFileIfNeed(QVPDFInfo* info);

    void setBeginDocxOptions() { writtenPageCount = mergedPageCount = 0; }
    void writeDocxHeaderWithPageNumber(int) { }
    void writeDocxFooterWithPageNumber(int) { }

    // Borrowed; never null.
    QVString* outputPath() const { return outputPath_; }
    const char* viewMode() const { return "page"; }
    float zoomPercent() const { return 120.0f; }

    int pageCount = 1;
    int writtenPageCount = 0;
    int mergedPageCount = 0;

private:
    std::string pageFilePath(int ordinal) const;

    QVXMLFileWriter* documentWriter_ = nullptr;
    QVString* outputPath_ = nullptr;
    // Page files by ordinal - 1; empty until written.
    std::vector<std::string> pageFiles_;
    // The page files in the order of the output.
    QVPDFOrderedMerge merge_;
    std::vector<QVDocxPackageParts::Relationship> relationships_;
    std::vector<QVDocxPackageParts::FontEntry> fonts_;
    std::vector<std::string> mediaFiles_;
    bool begun_ = false;
};
