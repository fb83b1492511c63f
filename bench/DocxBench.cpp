// Word-processing output speed: a 500-page model written into page files by 1 and 8 workers,
// merged in page order and packaged (pages per second), beside the XML writer alone writing
// the same page bytes into one file and the zip writer alone packing the same finished folder
// (bytes per second of each, same run).
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "converter/base/package/QVPDFOutputWriter.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/model/QVDocxProperty.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

constexpr int kPages = 500;
// A page of a report: 40 lines of about 70 characters, one paragraph each.
constexpr int kLinesPerPage = 40;
const char* const kLine =
    "The quarterly figures were reviewed and approved by the board on Monday.";

QVString* stringOf(const std::string& text)
{
    return new QVString(static_cast<long>(text.size()), text.c_str());
}

QVDocxPage* makePage(int ordinal)
{
    auto* page = new QVDocxPage({612, 792}, QVTransformIdentity, ordinal, ordinal, ordinal == 1,
                                ordinal == kPages, nullptr);
    auto* section = new QVDocxPageSection();
    section->sectProperty = page->sectProperty;
    for (int i = 0; i < kLinesPerPage; ++i) {
        auto* paragraph = new QVDocxParagraph();
        auto* run = new QVDocxRunText();
        run->setRunTextChars(kLine);
        run->ctmInfo.frame = {{72, 72.0f + 14.0f * static_cast<float>(i)}, {430, 12}};
        auto* runs = new QVArray();
        runs->addObject(run);
        paragraph->writeRunGroupArray->addObject(runs);
        auto* line = new QVDocxRunTextLine(runs);
        paragraph->runTextLineArray->addObject(line);
        paragraph->pProperty.lineSpacing = 14;
        paragraph->columnFrameA = {{72, 72}, {468, 648}};
        paragraph->contentFrame = run->ctmInfo.frame;
        section->addWriteObject(paragraph);
        line->release();
        runs->release();
        run->release();
        paragraph->release();
    }
    if (ordinal == kPages) {
        QVDocxProperty* closing = QVDocxProperty::NewWriteSectProperty(page->sectProperty);
        section->addWriteObject(closing);
        closing->release();
    }
    page->pageSectionArray->addObject(section);
    section->release();
    return page;
}

// The model, built once for all runs.
const std::vector<QVDocxPage*>& model()
{
    static const std::vector<QVDocxPage*> pages = [] {
        QVAutoReleasePoolScope pool;
        std::vector<QVDocxPage*> built;
        for (int ordinal = 1; ordinal <= kPages; ++ordinal) {
            built.push_back(makePage(ordinal));
        }
        return built;
    }();
    return pages;
}

std::string scratchFolder()
{
    QVAutoReleasePoolScope pool;
    QVString* folder = QVFileManagerCreateTempDirectory();
    return folder != nullptr ? QVString::CharsOf(folder) : "/tmp";
}

int64_t fileSize(const std::string& path)
{
    return QVFileManagerFileSize(path.c_str());
}

// Whole conversion ends: page files by `workers` threads, ordered merge, end, package.
void BM_DocxWriteAndPackage(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    const std::vector<QVDocxPage*>& pages = model();
    const std::string folder = scratchFolder();
    int64_t bytes = 0;
    for (auto _ : state) {
        QVString* format = stringOf("docx");
        QVString* path = stringOf(folder + "/bench.docx");
        auto* document = new QVDocxDocument(format, path, kPages);
        document->writeDocumentBegin();
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back([&] {
                QVAutoReleasePoolScope pool;
                for (int i = next++; i < kPages; i = next++) {
                    document->writeDocumentPage2TempFile(pages[static_cast<size_t>(i)]);
                    document->mergeDocumentPageTempFileInOrderIfReady();
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        document->writeDocumentEnd();
        if (!document->packetZipFileIfNeed(nullptr)) {
            state.SkipWithError(document->endFailureMessage());
        }
        bytes = fileSize(folder + "/bench.docx");
        delete document;
        format->release();
        path->release();
    }
    state.SetItemsProcessed(state.iterations() * kPages);
    state.counters["docx_bytes"] = static_cast<double>(bytes);
    QVFileManagerDeleteItem(folder.c_str());
}
BENCHMARK(BM_DocxWriteAndPackage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The XML writer alone: the same 500 pages written one after another into one file.
void BM_DocxXmlWriterSameBytes(benchmark::State& state)
{
    const std::vector<QVDocxPage*>& pages = model();
    const std::string folder = scratchFolder();
    const std::string path = folder + "/document.xml";
    for (auto _ : state) {
        QVAutoReleasePoolScope pool;
        QVString* pathString = stringOf(path);
        auto* writer = new QVXMLFileWriter(pathString, true);
        pathString->release();
        writer->setPrefix("w", gl_namespace_xmlns_w);
        writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
        writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "document");
        writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "body");
        for (QVDocxPage* page : pages) {
            page->writePageWithXMLWriter(writer, false);
        }
        writer->writeEndDocument();
        writer->release();
    }
    state.SetItemsProcessed(state.iterations() * kPages);
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    QVFileManagerDeleteItem(folder.c_str());
}
BENCHMARK(BM_DocxXmlWriterSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The zip writer alone: a finished work folder of the same parts packed into an archive.
void BM_DocxZipSameFolder(benchmark::State& state)
{
    const std::vector<QVDocxPage*>& pages = model();
    const std::string folder = scratchFolder();
    // The folder as packaging leaves it before the zip, reduced to the part that dominates.
    const std::string parts = folder + "/parts";
    const std::string archive = folder + "/out.docx";
    {
        QVAutoReleasePoolScope pool;
        QVFileManagerCreateDirectoryIfNeed((parts + "/word").c_str());
        QVString* pathString = stringOf(parts + "/word/document.xml");
        auto* writer = new QVXMLFileWriter(pathString, true);
        pathString->release();
        writer->setPrefix("w", gl_namespace_xmlns_w);
        writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
        writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "document");
        writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "body");
        for (QVDocxPage* page : pages) {
            page->writePageWithXMLWriter(writer, false);
        }
        writer->writeEndDocument();
        writer->release();
    }
    QVPDFOutputWriter zipper;
    QVString* from = stringOf(parts);
    QVString* to = stringOf(archive);
    for (auto _ : state) {
        if (!zipper.CreateZipFolderAtPath(from, to)) {
            state.SkipWithError("zip failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kPages);
    state.SetBytesProcessed(state.iterations() * fileSize(parts + "/word/document.xml"));
    from->release();
    to->release();
    QVFileManagerDeleteItem(folder.c_str());
}
BENCHMARK(BM_DocxZipSameFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
