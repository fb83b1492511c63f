#pragma once
// The presentation being written during one conversion. Page workers hand it their slides
// (writeParsedPage), each written at once into the hidden work folder as its slide part and
// the part's relationships; at the end the document writes every fixed part of the package,
// copies the layouts, master, theme and thumbnail from the resource bundle, moves the media
// in, zips the folder into the destination and removes the folder.
//
// The package holds exactly what it lists: the content types, the presentation's
// relationships and slide list and app.xml's count name the slides written, by their numbers
// (the request order), and a slide that was not written leaves no part.
//
// Members by topic: QVPPTXDocument.cpp (life cycle, slides, media), QVPPTXDocumentPackage.cpp
// (packaging, one call per part; the parts themselves live in QVPPTXPackage*.cpp).
//
// Work folder: made fresh beside the destination by the package writer (a free name when
// taken, mode 0700, never deleting a folder it did not make).
//
// Failures: a slide, a part, a resource copy, a media move or the zip that fails is recorded
// (the first one wins, endFailureMessage()); packetZipFileIfNeed then removes the work folder
// and answers false, so no output and no folder are left.
//
// Concurrency: the constructor, writeDocumentBegin, packaging and the destructor run on the
// conversion thread while no worker runs. writeParsedPage, collectImageWithPath, the counts
// and updateDocumentPageSize run on the page workers at once: slidesLock_ guards the written
// slides and the counts, mediaLock_ the media collection; no operation holds both.
//
// Ownership: the exporter owns the document (disposed of through dispose). Slides are
// borrowed for one call. collectImageWithPath answers a new reference owned by the caller.
#include <mutex>
#include <string>
#include <vector>

#include "converter/base/exporters/QVPDFPackageDocument.h"
#include "pptx/package/QVPPTXPackageParts.h"

class QVPPTXPage;
class QVString;
struct QVPDFInfo;

class QVPPTXDocument : public QVPDFPackageDocument {
public:
    using Media = QVPPTXPackageParts::Media;

    // Ordinals above this are refused: no presentation has that many slides.
    static constexpr int kMaxSlideCount = 1000000;
    // Random letters and digits of a media relationship id ("rId_" + them).
    static constexpr int kMediaIdLetters = 4;

    // Keeps destPath and makes the work folder beside it; hasError() tells whether the folder
    // could not be made. outputFormat is not used; pageCount bounds the slide numbers.
    QVPPTXDocument(QVString* outputFormat, QVString* destPath, int pageCount);
    ~QVPPTXDocument() override;

    // Empties the media collection and the counts; false when there is no work folder.
    bool writeDocumentBegin() override;
    // Slides hold pictures and freeforms as well as text: pages are scanned for their graphics.
    bool textOnly() const override { return false; }
    // writeDocumentPage for a parser's slide; false for a model that is no QVPPTXPage, a slide
    // number outside 1..pageCount or one written before, or a slide that could not be written
    // (nothing is left of it).
    bool writeParsedPage(QVObject* pageModel) override;
    bool writeDocumentPage(QVPPTXPage* slide);
    // Nothing to do: a slide that is not written is simply not listed.
    void pageFailed(int) override { }
    // Slides are written as they come: there is never anything to merge.
    bool mergeDocumentPageTempFileInOrderIfReady() override { return false; }
    int getWritePagesCount() override;
    int getMergePagesCount() override;
    // Writes the package (packetZipFileIfNeed).
    bool finishDocument(QVPDFInfo* info) override;
    void dispose() override { delete this; }

    // The relationship id of the media file at path for slide: the id given before to a file
    // of the same name, or a new one ("rId_" + 4 letters or digits, drawn again until it is
    // new), recorded for the package and added to slide's relationships. Null for a null or
    // empty path. New reference owned by the caller.
    QVString* collectImageWithPath(QVString* path, QVPPTXPage* slide);

    // Writes every part, zips the folder into the destination and removes the folder; true
    // when the presentation stands complete at the destination. Otherwise the folder is
    // removed and endFailureMessage() says why.
    bool packetZipFileIfNeed(QVPDFInfo* info);

    // Snapshots taken under their locks (tests, packaging): the slide numbers written in
    // ascending order, and the media collection.
    std::vector<int> writtenSlides();
    std::vector<Media> mediaSnapshot();
    int pageCount() const { return pageCount_; }
    // Borrowed; never null.
    QVString* destinationPath() const { return destination_; }

private:
    QVString* destination_ = nullptr;
    int pageCount_ = 0;
    // By slide number (index 0 unused): written.
    std::vector<bool> written_;
    int writtenCount_ = 0;
    std::vector<Media> media_;
    std::mutex slidesLock_;
    std::mutex mediaLock_;
};
