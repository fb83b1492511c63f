#pragma once
// The output document of one word-processing conversion (DOCX or plain text). Page workers
// write each parsed page into a page file of its own in the hidden work folder, in any order
// and without a lock; the ordered merge then appends the finished page files to the output,
// strictly in page order, as soon as the pages before them are complete or known to have
// failed. At the end the document closes the main part and packages the work folder: the DOCX
// parts and the zip, or for plain text the move of the finished text file into place.
//
// Members by topic: QVDocxDocument.cpp (life cycle, pages, ordered merge, end),
// QVDocxDocumentRegistries.cpp (images, fonts, numbering), QVDocxDocumentPackage.cpp
// (packaging, one call per package part; the parts themselves live in docx/writers/package/).
//
// Work folder: "." + the output's name (cut to 128 bytes on a character boundary) beside the
// output, made fresh by the package writer; when that name is taken a free one is chosen, and
// a folder this run did not make is never deleted. Both outputs are written inside it and only
// moved or zipped into place when complete, so a failed or cancelled run leaves no output.
//
// Failures: a page file, a part, a template copy, a media move or the zip that fails is
// recorded (the first one wins, endFailureMessage()); packetZipFileIfNeed then removes the
// work folder and answers false.
//
// Concurrency: the constructor, writeDocumentBegin, writeDocumentEnd, packetZipFileIfNeed and
// the destructor run on the conversion thread while no worker runs. Page writing, merging,
// the counters and the registries run on the page workers at once. pagesLock_ guards the page
// slots, both counters and the appending into the main output; mediaLock_, fontLock_ and
// numberingLock_ guard their registries. No operation holds two of them.
//
// Ownership: the exporter owns the document (plain new/delete, not reference-counted). Pages
// are borrowed for the duration of one call. Ids answered by the image registry are new
// references owned by the caller.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "converter/base/exporters/QVPDFPackageDocument.h"
#include "converter/base/options/QVPDFFormatOptions.h"
#include "converter/base/package/QVPDFOrderedMerge.h"
#include "docx/writers/document/QVDocxMainPartDeflater.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "docx/writers/properties/QVDocxWordVersion.h"

class QVDocxFontsUsed;
class QVDocxPage;
class QVString;
class QVTextFileWriter;
class QVXMLFileWriter;
struct QVPDFInfo;

class QVDocxDocument : public QVPDFPackageDocument {
public:
    // Output kinds, chosen by the output-format code (not the file extension).
    enum Kind { KindDocx = 0, KindText = 1, KindRtf = 2, KindHtml = 3, KindJson = 4, KindMd = 5 };

    // One relationship of word/_rels/document.xml.rels. An empty id is written "rId_N" by
    // position (the default entries); images carry their drawn id.
    using Relationship = QVDocxPackageParts::Relationship;
    // One font of the font table: its keys and values in insertion order.
    using FontEntry = QVDocxPackageParts::FontEntry;
    // One numbering entry (collected; no part writes them).
    struct NumberingEntry {
        std::string start, numFmt, lvlText, lvlJc;
        bool hasLvlText = false, hasLvlJc = false;
    };

    // Page files longer than this many ordinals are refused: the slot table is sized by it.
    static constexpr int kMaxPageCount = 1000000;
    // Bytes of the output's name kept in the work folder's name.
    static constexpr size_t kWorkFolderNameBytes = 128;

    // Sets the kind from outputFormat ("txt" 1, "rtf" 2, "html" 3, "json" 4, "md" 5, anything
    // else DOCX), keeps the output path and makes the work folder. hasError() tells whether
    // the folder could not be made (the run then writes nothing). The document keeps its own
    // copy of the word-processing options (for the page analysis); the first form takes the
    // defaults.
    QVDocxDocument(QVString* outputFormat, QVString* outputPath, int pageCount);
    QVDocxDocument(QVString* outputFormat, QVString* outputPath, int pageCount,
                   const QVPDF2WordOptions& options);
    // Releases every writer (closing its file) and string; never touches the disk.
    ~QVDocxDocument() override;

    // Starts the output of the kind: DOCX the main part up to the open w:body start tag; text
    // the text file inside the work folder, with a byte order mark. False when the work folder
    // is missing or the output could not be opened.
    bool writeDocumentBegin() override;
    // Writes one page into its page file and enters it for the merge (any worker thread).
    // Null is ignored; an ordinal outside 1..pageCount is logged and ignored.
    void writeDocumentPage2TempFile(QVDocxPage* page);
    // writeDocumentPage2TempFile for a parser's page; false for a model that is no QVDocxPage
    // or an ordinal outside 1..pageCount (nothing written).
    bool writeParsedPage(QVObject* pageModel) override;
    // Writes a page straight into the main output (no page file).
    void writeDocumentPage(QVDocxPage* page);
    // A page that will never have a page file: the ordered merge goes on past its ordinal.
    void pageFailed(int ordinal) override;
    // Appends every page that is next in order; true when this call merged at least one.
    bool mergeDocumentPageTempFileInOrderIfReady() override;
    int getWritePagesCount() override;
    int getMergePagesCount() override;
    bool isOutputFormatOnlyText() const;
    // The text kinds have no place for graphics: their pages are scanned for text alone.
    bool textOnly() const override { return isOutputFormatOnlyText(); }
    // Resets both page counters.
    void setBeginDocxOptions();
    // Appends the page files still waiting, in order, then closes the main part (DOCX).
    void writeDocumentEnd();
    // Packages by kind. True when the output is complete at the output path; otherwise the
    // work folder is removed, no output is left, and endFailureMessage() says why.
    bool packetZipFileIfNeed(QVPDFInfo* info);
    // writeDocumentEnd, then packetZipFileIfNeed.
    bool finishDocument(QVPDFInfo* info) override;
    // Deletes the document.
    void dispose() override { delete this; }

    // The image registry. collectImageWithPath: a new relationship id ("rId_" + 4 letters or
    // digits, never repeated) for the picture file at path, new reference owned by the caller;
    // with reuse, the id of an earlier entry with the same target. Null for a null or empty
    // path. updateImageWithPath: re-points the entry relationId from oldPath's file to
    // newPath's; the id again (new reference), or null when the arguments are invalid, the id
    // is unknown or its target is not oldPath's.
    QVString* collectImageWithPath(QVString* path, bool reuse);
    QVString* updateImageWithPath(QVString* oldPath, QVString* relationId, QVString* newPath);
    // Font table entry, unless one with the same alternative name and family exists; null or
    // empty altName or family is ignored.
    void collectFontWithAltName(QVString* altName, QVString* family, QVString* charset,
                                QVString* pitch);
    // Font table entry for a font that runs name, unless one of that name exists: its class,
    // pitch, character set and, for a clone of a standard face, that face (QVPDFFontFamilyOf;
    // serif tells the class of a face it does not know). A null or empty name is ignored.
    void collectFontNamed(const char* name, bool serif);
    // Numbering entry, unless an equal one exists; null or empty start or format is ignored.
    void collectNumberWithStart(QVString* start, QVString* numFmt, QVString* lvlText,
                                QVString* lvlJc);
    void writeDocxHeaderWithPageNumber(int) { }
    void writeDocxFooterWithPageNumber(int) { }

    // The target of a picture file in the package: "media/" + its sanitised file name.
    static std::string MediaTargetForPath(const char* path);

    // Snapshots of the registries, taken under their locks (tests, packaging).
    std::vector<Relationship> relationshipsSnapshot();
    std::vector<std::string> mediaFilesSnapshot();
    std::vector<FontEntry> fontsSnapshot();
    std::vector<NumberingEntry> numberingsSnapshot();

    int documentKind() const { return kind_; }
    const QVPDF2WordOptions& wordOptions() const { return options_; }
    int pageCount() const { return pageCount_; }
    // Borrowed; never null.
    QVString* outputPath() const { return outputPath_; }

    // Value of the final w:view and w:zoom elements.
    const char* viewMode() const { return "page"; }
    float zoomPercent() const { return 120.0f; }

private:
    void setDefaultFontTable();
    // Declares every font a written page's runs named.
    void collectFontsUsed(const QVDocxFontsUsed& used);
    void setDefaultRelationships();
    bool setDefaultDocumentWriter();
    static void setDocumentWriterDefaults(QVXMLFileWriter* writer);
    // The page file path of an ordinal for the kind; empty for kinds without a writer.
    std::string pageFilePath(int ordinal) const;
    // Under pagesLock_: appends what is next in order; with all, also steps over ordinals
    // that never arrived.
    bool mergeLocked(bool all);
    void deletePageFiles();
    // Packaging by kind (QVDocxDocumentPackage.cpp); false after fail().
    bool packetZipFileIfNeed_DOCX(QVPDFInfo* info);
    bool packetZipFileIfNeed_TXT(QVPDFInfo* info);
    // The text output inside the work folder.
    std::string textOutputPath() const;
    // Copies source over destination through a replacing file (synced, renamed in one step);
    // false with errno set when it could not, or when the run was cancelled first.
    bool placeFileAt(const std::string& source, const std::string& destination);

    QVXMLFileWriter* documentWriter_ = nullptr;
    // Deflates the main part while pages are merged into it (DOCX only).
    QVDocxMainPartDeflater mainPartDeflater_;
    QVTextFileWriter* textWriter_ = nullptr;
    QVString* outputPath_ = nullptr;
    int kind_ = KindDocx;
    int pageCount_ = 0;
    // Fixed for the document's life: read from any thread without a lock.
    const QVPDF2WordOptions options_;
    // The page files in the order of the output, under pagesLock_.
    QVPDFOrderedMerge merge_;
    // By ordinal (index 0 unused): the page file's path once written.
    std::vector<std::string> pageFiles_;
    int writtenPageCount_ = 0;
    int mergedPageCount_ = 0;
    bool begun_ = false;
    std::vector<FontEntry> fonts_;
    std::vector<Relationship> relationships_;
    std::vector<std::string> mediaFiles_;
    std::vector<NumberingEntry> numberings_;
    std::mutex mediaLock_;
    std::mutex fontLock_;
    std::mutex numberingLock_;
    std::mutex pagesLock_;
};
