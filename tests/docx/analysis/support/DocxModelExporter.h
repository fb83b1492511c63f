#pragma once
// A page-model-only exporter for the word-processing page parser: the real document exporter
// and page driver, the real parser, and a document that writes nothing but keeps each finished
// page model as text (one line per run, text box and text path with its numbers), by ordinal.
// Used to compare runs with different worker counts, and by the page benchmark.
//
// The parser is registered under its own output code and family (kDocxModelCode); a request in
// that code goes to it.
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "converter/base/exporters/QVDocumentPDFExporter.h"
#include "converter/base/exporters/QVPDFExportDocument.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/writers/pictures/QVDocxTextShapeInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "docx/writers/textboxes/QVDocxRunTextPath.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"

namespace docxtest {

inline const char* const kDocxModelCode = "docx-model";

// The page model as text: every number rounded to a hundredth.
inline std::string describePageModel(QVDocxPage* page)
{
    std::string out;
    char line[256];
    auto text = [](QVString* s) {
        const char* bytes = s != nullptr ? s->UTF8String() : nullptr;
        return std::string(bytes != nullptr ? bytes : "");
    };
    std::snprintf(line, sizeof line, "page %.2f %.2f\n", page->sectProperty.pageWidth,
                  page->sectProperty.pageHeight);
    out += line;
    for (int64_t i = 0; i < page->allRunTextArray->count(); ++i) {
        auto* run = page->allRunTextArray->objectAtIndexAs<QVDocxRunText>(i);
        const QVRect f = run->ctmInfo.frame;
        std::snprintf(line, sizeof line, "run %lld %.2f %.2f %.2f %.2f %.2f %d%d ",
                      static_cast<long long>(run->pdfScanIndex), f.origin.x, f.origin.y,
                      f.size.width, f.size.height, run->rProperty.fontSize, run->rProperty.bold,
                      run->rProperty.italic);
        out += line + text(run->Text) + "\n";
    }
    for (int64_t i = 0; i < page->allRunTextBoxArray->count(); ++i) {
        auto* box = page->allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(i);
        const QVRect r = box->displayRect();
        std::snprintf(line, sizeof line, "box %lld %.2f %.2f %.2f %.2f ",
                      static_cast<long long>(box->pdfScanIndex), r.origin.x, r.origin.y,
                      r.size.width, r.size.height);
        out += line;
        QVArray* runs = box->allRunTextArray();
        for (int64_t j = 0; j < runs->count(); ++j) {
            out += text(runs->objectAtIndexAs<QVDocxRunText>(j)->Text) + "|";
        }
        runs->release();
        out += "\n";
    }
    for (int64_t i = 0; i < page->allRunTextPathArray->count(); ++i) {
        auto* path = page->allRunTextPathArray->objectAtIndexAs<QVDocxRunTextPath>(i);
        const QVRect r = path->displayRect();
        std::snprintf(line, sizeof line, "path %lld %.2f %.2f %.2f %.2f ",
                      static_cast<long long>(path->pdfScanIndex), r.origin.x, r.origin.y,
                      r.size.width, r.size.height);
        out += line + text(path->text) + "\n";
    }
    return out;
}

// Keeps each page model's text by ordinal; writes no file.
class DocxModelDocument final : public QVPDFExportDocument {
public:
    bool writeDocumentBegin() override { return true; }
    bool textOnly() const override { return true; }
    bool writeParsedPage(QVObject* model) override
    {
        auto* page = dynamic_cast<QVDocxPage*>(model);
        if (page == nullptr) {
            return false;
        }
        runCount += page->allRunTextArray->count();
        std::string described = describe ? describePageModel(page) : std::string();
        std::lock_guard<std::mutex> lock(mutex);
        pages[page->pageOrdinal] = std::move(described);
        return true;
    }
    void pageFailed(int ordinal) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        pages[ordinal] = "failed\n";
    }
    bool mergeDocumentPageTempFileInOrderIfReady() override { return false; }
    int getWritePagesCount() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(pages.size());
    }
    int getMergePagesCount() override { return getWritePagesCount(); }
    void updateDocumentPageSize(QVSize) override { }
    void setCancelFlag(std::atomic<bool>*) override { }
    bool finishDocument(QVPDFInfo*) override { return true; }
    const char* endFailureMessage() const override { return nullptr; }
    void removeWorkFolder() override { }
    // The exporter's hold ends; the owner of the document keeps it for reading.
    void dispose() override { }

    // False: the models are counted, not described (the benchmark).
    bool describe = true;
    std::atomic<long long> runCount{0};
    std::mutex mutex;
    std::map<int, std::string> pages;
};

// The document exporter over one DocxModelDocument (borrowed, outlives the exporter's run).
class DocxModelExporter final : public QVDocumentPDFExporter {
public:
    explicit DocxModelExporter(DocxModelDocument* documentA)
        : QVDocumentPDFExporter(kDocxModelCode), document(documentA)
    {
        QVRegisterPDFPageParserIfAbsent(
            kDocxModelCode, "text",
            {nullptr, [](QVPDFExportDocument*, std::atomic<bool>* cancel, const QVPDFOptions*) {
                 return static_cast<QVPDFPageParserBase*>(new QVDocxPDFPageParser(nullptr, cancel));
             }});
    }

protected:
    QVPDFExportDocument* makeDocument(QVString*, QVString*, int) override { return document; }

private:
    DocxModelDocument* document;
};

} // namespace docxtest
