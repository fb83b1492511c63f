#pragma once
// A stand-in for the page analysis: a page parser whose page model is one section of
// paragraphs "Page N line K", built by hand, registered with the exporter for one test. It can
// take its time (so that workers finish out of order) and cancel the run at a given page.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/exporter/QVDocxPDFExporter.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

namespace docxtest {

struct FakeParserSettings {
    int linesPerPage = 2;
    // Pages with a larger ordinal are built faster: workers finish out of page order.
    int slowestMilliseconds = 0;
    // The page of this ordinal calls onPage (0: none), e.g. to cancel the run.
    int hookOrdinal = 0;
    std::function<void()> onPage;
    std::atomic<int> built{0};
    // What the pages found in their document's word options: 1 when a page saw paragraphs
    // merged, 2 when one saw them kept apart (or-ed together).
    std::atomic<int> mergeParagraphsSeen{0};
};

class FakeDocxPageParser : public QVPDFPageParserBase {
public:
    FakeDocxPageParser(QVDocxDocument* document, std::atomic<bool>* cancel,
                       FakeParserSettings* settings)
        : QVPDFPageParserBase(cancel), document_(document), settings_(settings)
    { }
    ~FakeDocxPageParser() override
    {
        if (page_ != nullptr) {
            page_->release();
        }
    }

    bool convertPDFPage(Page* page, int ordinal, bool, bool isLastPage, bool) override
    {
        setUpPageGeometry(page);
        if (settings_->slowestMilliseconds > 0) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(settings_->slowestMilliseconds / ordinal));
        }
        if (ordinal == settings_->hookOrdinal && settings_->onPage) {
            settings_->onPage();
        }
        settings_->mergeParagraphsSeen |= document_->wordOptions().isMergeParagraphs ? 1 : 2;
        std::vector<std::string> lines;
        for (int k = 1; k <= settings_->linesPerPage; ++k) {
            lines.push_back("Page " + std::to_string(ordinal) + " line " + std::to_string(k));
        }
        // The last page ends the document's section at the page's size, turned.
        page_ = newPage(ordinal, lines, isLastPage, {pageSize().height, pageSize().width});
        page_->document = document_;
        page_->cancelFlag = cancelFlag;
        ++settings_->built;
        return !isCancelled();
    }

    QVObject* pageModel() const override { return page_; }

    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override { }

    // The factory of this parser, as the page analysis would register it.
    static QVPDFPageParserFactory Factory(FakeParserSettings* settings)
    {
        return {nullptr,
                [settings](QVPDFExportDocument* document, std::atomic<bool>* cancel,
                           const QVPDFOptions*) -> QVPDFPageParserBase* {
                    auto* pages = dynamic_cast<QVDocxDocument*>(document);
                    return pages != nullptr ? new FakeDocxPageParser(pages, cancel, settings)
                                            : nullptr;
                }};
    }

    // Registers this parser under the word-processing family for the life of the object, under
    // the name of the engine's own parser: it takes that parser's place, and a converter's start,
    // which registers the engine's parser only where the name is free, leaves it there. Removed
    // again at the end; the next exporter brings the engine's parser back.
    struct Registration {
        explicit Registration(FakeParserSettings* settings)
        {
            QVRegisterPDFPageParser(QVDocxPDFExporter::kPageParserFamily, kName, Factory(settings));
        }
        ~Registration()
        {
            QVRegisterPDFPageParser(QVDocxPDFExporter::kPageParserFamily, kName, {});
        }
        static constexpr const char* kName = "text";
    };

private:
    QVDocxDocument* document_;
    FakeParserSettings* settings_;
    QVDocxPage* page_ = nullptr;
};

} // namespace docxtest
