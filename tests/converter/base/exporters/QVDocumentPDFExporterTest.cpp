// The document exporter's one road through every office format: the same failed-page cases
// run through xlsx, csv, docx and txt by the real page driver, with a parser registered for the
// code that fails the pages it is told to and parses the others with the format's own parser.
// Every format must end the same way with the same message; a run that writes nothing leaves
// the earlier output as it was and no work folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "converter/base/exporters/QVDocumentPDFExporter.h"
#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "docx/writers/exporter/QVDocxManager.h"
#include "docx/writers/exporter/QVDocxPDFExporter.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/docx/writers/document/DocxPackageReader.h"
#include "tests/docx/writers/exporter/FakeDocxPageParser.h"
#include "tests/pdf/scan/ScanPdfBuilder.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"
#include "xlsx/exporter/QVExcelPDFExporter.h"
#include "xlsx/options/QVExcelManager.h"

namespace {

constexpr int kPages = 4;
const char* const kCanceled = "PDF conversion has been canceled.";
const char* const kEarlier = "earlier output";

struct FailingSettings {
    std::set<int> failing;
    // Failing pages from this ordinal on say why (0: none does).
    int reasonsFrom = 0;
    // The page of this ordinal calls onPage first (0: none).
    int hookOrdinal = 0;
    std::function<void()> onPage;
};

// Fails the pages it is told to, each with "Page N could not be read." when it gives a reason;
// every other page goes to the format's own parser. Lower ordinals take longer, so that the
// workers finish out of page order.
class FailingPageParser : public QVPDFPageParserBase {
public:
    FailingPageParser(QVPDFPageParserBase* inner, std::atomic<bool>* cancel,
                      const FailingSettings* settings)
        : QVPDFPageParserBase(cancel), inner_(inner), settings_(settings)
    { }

    bool convertPDFPage(Page* page, int ordinal, bool isFirstPage, bool isLastPage,
                        bool skipGraphics) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(40 / ordinal));
        if (ordinal == settings_->hookOrdinal && settings_->onPage) {
            settings_->onPage();
        }
        if (settings_->failing.count(ordinal) != 0) {
            if (settings_->reasonsFrom > 0 && ordinal >= settings_->reasonsFrom) {
                reason_ = "Page " + std::to_string(ordinal) + " could not be read.";
            }
            return false;
        }
        inner_->options = options;
        const bool built =
            inner_->convertPDFPage(page, ordinal, isFirstPage, isLastPage, skipGraphics);
        pageRect = inner_->pageRect;
        return built;
    }
    QVObject* pageModel() const override { return inner_->pageModel(); }
    const char* failureMessage() const override
    {
        return reason_.empty() ? nullptr : reason_.c_str();
    }
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override { }

private:
    std::unique_ptr<QVPDFPageParserBase> inner_;
    const FailingSettings* settings_;
    std::string reason_;
};

using InnerMaker = std::function<QVPDFPageParserBase*(QVPDFExportDocument*, std::atomic<bool>*,
                                                      const QVPDFOptions*)>;

struct Format {
    const char* code;
    const char* output;
    std::function<QVPDFExporter*()> makeExporter;
    std::function<void(QVPDFOptions*)> prepareHolder;
    // The format's own parser for the pages that do not fail.
    std::function<InnerMaker(docxtest::FakeParserSettings*)> inner;
};

const std::vector<Format>& formats()
{
    static const InnerMaker sheets = [](QVPDFExportDocument* document, std::atomic<bool>* cancel,
                                        const QVPDFOptions* options) {
        // The family's own text parser, behind the code's failing one.
        return QVFindPDFPageParser(nullptr, QVExcelPDFExporter::kPageParserFamily, options)
            .make(document, cancel, options);
    };
    static const std::vector<Format> list = {
        {"xlsx", "out.xlsx", [] { return new QVExcelPDFExporter(); },
         QVExcelPDFExporter::PrepareOptionsHolder,
         [](docxtest::FakeParserSettings*) { return sheets; }},
        {"csv", "out", [] { return new QVExcelPDFExporter(); },
         QVExcelPDFExporter::PrepareOptionsHolder,
         [](docxtest::FakeParserSettings*) { return sheets; }},
        {"docx", "out.docx", [] { return new QVDocxPDFExporter(); },
         QVDocxPDFExporter::PrepareOptionsHolder,
         [](docxtest::FakeParserSettings* s) {
             return InnerMaker(docxtest::FakeDocxPageParser::Factory(s).make);
         }},
        {"txt", "out.txt", [] { return new QVDocxPDFExporter(); },
         QVDocxPDFExporter::PrepareOptionsHolder,
         [](docxtest::FakeParserSettings* s) {
             return InnerMaker(docxtest::FakeDocxPageParser::Factory(s).make);
         }},
    };
    return list;
}

struct FailCase {
    const char* name;
    std::set<int> failing;
    int reasonsFrom;
    int cancelAt;
    bool ok;
    std::string message;
    // The pages whose text the output holds.
    std::set<int> pages;
};

const FailCase kCases[] = {
    // The first page in page order tells why, though the last one failed first.
    {"EveryPageFails", {1, 2, 3, 4}, 1, 0, false, "Page 1 could not be read.", {}},
    {"EveryPageFailsTheFirstWithoutAReason",
     {1, 2, 3, 4},
     2,
     0,
     false,
     "Page 2 could not be read.",
     {}},
    {"EveryPageFailsWithoutAReason",
     {1, 2, 3, 4},
     0,
     0,
     false,
     QVDocumentPDFExporter::kNoPageConverted,
     {}},
    {"FirstPageFails", {1}, 1, 0, true, "", {2, 3, 4}},
    {"LastPageFails", {4}, 1, 0, true, "", {1, 2, 3}},
    {"MiddlePagesFail", {2, 3}, 1, 0, true, "", {1, 4}},
    {"CancelMidRun", {}, 0, 2, false, kCanceled, {}},
};

// Failures name the format and the case instead of their bytes.
void PrintTo(const Format& format, std::ostream* out)
{
    *out << format.code;
}

void PrintTo(const FailCase& c, std::ostream* out)
{
    *out << c.name;
}

// "Page N" at the top of every page N, for the spreadsheet's own parser.
std::string numberedPdf()
{
    std::vector<std::string> contents;
    for (int i = 1; i <= kPages; ++i) {
        contents.push_back("BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i) + ") Tj ET");
    }
    return buildScanPdf(contents, "<< /Font << /F1 3 0 R >> >>",
                        {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// Every byte an output holds: a CSV folder's files, a package's parts, or the file itself.
// The UTF-16 of the CSV files reads as ASCII once its zero bytes are gone.
std::string contentOf(const std::string& path)
{
    std::string bytes;
    std::error_code error;
    const std::vector<std::string> files = std::filesystem::is_directory(path, error)
                                               ? testsupport::namesIn(path)
                                               : std::vector<std::string>{};
    if (!files.empty()) {
        for (const std::string& name : files) {
            bytes += name + "\n" + testsupport::readFile(path + "/" + name);
        }
    } else {
        bytes = testsupport::readFile(path);
        if (bytes.rfind("PK", 0) == 0) {
            std::string parts;
            for (const std::string& name : docxtest::zipNames(path)) {
                parts += name + "\n" + docxtest::zipPart(path, name.c_str());
            }
            bytes = parts;
        }
    }
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    return bytes;
}

std::set<int> pagesIn(const std::string& content)
{
    static const std::regex page("Page (\\d+)");
    std::set<int> pages;
    for (std::sregex_iterator it(content.begin(), content.end(), page), end; it != end; ++it) {
        pages.insert(std::stoi((*it)[1]));
    }
    return pages;
}

// The earlier output the run finds at its destination: a file, or for CSV an earlier output
// folder (the only kind a CSV run replaces).
void writeEarlierOutput(const Format& format, const std::string& destination)
{
    if (std::string(format.code) == "csv") {
        ASSERT_EQ(mkdir(destination.c_str(), 0755), 0);
        ASSERT_TRUE(testsupport::writeFile(destination + "/Sheet 1.csv", kEarlier));
    } else {
        ASSERT_TRUE(testsupport::writeFile(destination, kEarlier));
    }
}

class FailedPages : public ::testing::TestWithParam<std::tuple<Format, FailCase>> { };

TEST_P(FailedPages, EndTheSameWayInEveryFormat)
{
    const Format& format = std::get<0>(GetParam());
    const FailCase& c = std::get<1>(GetParam());
    testsupport::TempFolder tmp("vc-failed-pages");
    const std::string pdf = tmp.path() + "/in.pdf";
    ASSERT_TRUE(testsupport::writeFile(pdf, numberedPdf()));
    const std::string destination = tmp.path() + "/" + format.output;
    writeEarlierOutput(format, destination);
    const std::string earlier = contentOf(destination);

    QVHalvernMultiThread* running = nullptr;
    FailingSettings settings;
    settings.failing = c.failing;
    settings.reasonsFrom = c.reasonsFrom;
    settings.hookOrdinal = c.cancelAt;
    settings.onPage = [&running] { running->stopConversionIfNeed(); };
    docxtest::FakeParserSettings docxSettings;
    const InnerMaker inner = format.inner(&docxSettings);
    QVRegisterPDFPageParser(format.code, "failing",
                            {nullptr,
                             [&](QVPDFExportDocument* document, std::atomic<bool>* cancel,
                                 const QVPDFOptions* options) -> QVPDFPageParserBase* {
                                 return new FailingPageParser(inner(document, cancel, options),
                                                              cancel, &settings);
                             }});

    convtest::DriverRun run;
    QVPDFOptions options;
    options.threadCount = kPages;
    format.prepareHolder(&options);
    std::unique_ptr<QVPDFExporter> exporter(format.makeExporter());
    EXPECT_TRUE(
        convtest::runDriver(&run, exporter.get(), pdf, kPages, format.code, destination, &options,
                            [&running](QVHalvernMultiThread* driver) { running = driver; }));
    QVRegisterPDFPageParser(format.code, "failing", {});
    QVExcelManager::DestoryInstance();
    QVDocxManager::DestoryInstance();

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.endOk, c.ok) << run.endMessage;
    EXPECT_EQ(run.endMessage, c.message);
    // No work folder and no temporary file is left beside the output.
    EXPECT_EQ(testsupport::namesIn(tmp.path()),
              (std::vector<std::string>{"in.pdf", format.output}));
    if (!c.ok) {
        EXPECT_EQ(contentOf(destination), earlier);
        return;
    }
    const std::string content = contentOf(destination);
    EXPECT_EQ(pagesIn(content), c.pages) << content;
    // The failed pages held back none of the later ones while the run went on.
    EXPECT_EQ(run.lastMerged, static_cast<int>(c.pages.size()));
}

// A document that records what the exporter asks of it; its end throws.
struct DocumentLog {
    int written = 0;
    bool finishAsked = false;
    bool workRemoved = false;
    bool disposed = false;
    std::atomic<bool>* cancelAtEnd = nullptr;
};

class ThrowingEndDocument final : public QVPDFExportDocument {
public:
    explicit ThrowingEndDocument(DocumentLog* log) : log_(log) { }
    bool writeDocumentBegin() override { return true; }
    bool textOnly() const override { return true; }
    bool writeParsedPage(QVObject*) override
    {
        ++log_->written;
        return true;
    }
    void pageFailed(int) override { }
    bool mergeDocumentPageTempFileInOrderIfReady() override { return false; }
    int getWritePagesCount() override { return log_->written; }
    int getMergePagesCount() override { return log_->written; }
    void updateDocumentPageSize(QVSize) override { }
    void setCancelFlag(std::atomic<bool>* flag) override { log_->cancelAtEnd = flag; }
    bool finishDocument(QVPDFInfo*) override
    {
        log_->finishAsked = true;
        throw std::bad_alloc();
    }
    const char* endFailureMessage() const override { return nullptr; }
    void removeWorkFolder() override { log_->workRemoved = true; }
    void dispose() override
    {
        log_->disposed = true;
        delete this;
    }

private:
    DocumentLog* log_;
};

class ThrowingEndExporter : public QVDocumentPDFExporter {
public:
    explicit ThrowingEndExporter(DocumentLog* log)
        : QVDocumentPDFExporter("throwing-end"), log_(log)
    { }

protected:
    QVPDFExportDocument* makeDocument(QVString*, QVString*, int) override
    {
        return new ThrowingEndDocument(log_);
    }

private:
    DocumentLog* log_;
};

// Parses nothing and answers a page model all the same.
class EmptyPageParser : public QVPDFPageParserBase {
public:
    EmptyPageParser() : QVPDFPageParserBase(nullptr) { }
    ~EmptyPageParser() override { model_->release(); }
    bool convertPDFPage(Page*, int, bool, bool, bool) override { return true; }
    QVObject* pageModel() const override { return model_; }
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override { }

private:
    QVObject* model_ = new QVObject();
};

TEST(QVDocumentPDFExporter, APackagingThatThrowsFailsTheEndAndRemovesTheWorkFolder)
{
    QVRegisterPDFPageParser(
        "throwing-end", "empty",
        {nullptr,
         [](QVPDFExportDocument*, std::atomic<bool>*, const QVPDFOptions*) -> QVPDFPageParserBase* {
             return new EmptyPageParser();
         }});
    QVAutoReleasePoolScope pool;
    ScanDocument pdf(buildScanPdf({""}));
    ASSERT_NE(pdf.page(1), nullptr);
    DocumentLog log;
    std::atomic<bool> cancel{false};
    {
        ThrowingEndExporter exporter(&log);
        exporter.convertPDFBegin(nullptr, nullptr, 1);
        EXPECT_TRUE(exporter.convertPDFPage(pdf.page(1), 1, 1, 1, &cancel, false));
        // Nothing crosses the exporter: the run fails and keeps nothing.
        EXPECT_NE(exporter.convertPDFEnd(nullptr), 0);
        EXPECT_TRUE(log.finishAsked);
        EXPECT_EQ(log.cancelAtEnd, &cancel);
        EXPECT_TRUE(log.workRemoved);
        EXPECT_TRUE(log.disposed);
    }
    QVRegisterPDFPageParser("throwing-end", "empty", {});
}

INSTANTIATE_TEST_SUITE_P(EveryOfficeFormat, FailedPages,
                         ::testing::Combine(::testing::ValuesIn(formats()),
                                            ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Format, FailCase>>& info) {
                             return std::string(std::get<0>(info.param).code) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
