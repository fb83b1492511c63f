// The OCR library's one entry: every OCR parser registration the library holds reaches the
// page-parser registry when a request first asks for OCR. A stand-in registration for the
// word-processing family, made here as a format's OCR entry file makes its own, serves a docx
// OCR request beside the engine's text parser of that family; the spreadsheet's comes the same
// way.
#include <gtest/gtest.h>

#include <atomic>

#include "converter/base/exporters/QVPDFExporterRegistry.h"
#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVOCRParserModule.h"
#include "converter/base/parsers/QVOCRParserRegistration.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "docx/writers/exporter/QVDocxPDFExporter.h"
#include "xlsx/exporter/QVExcelPDFExporter.h"

namespace {

// The stand-in serves only while a test of this file holds it on: the program's other tests see
// the word-processing family as the engine leaves it, refusing OCR.
std::atomic<bool> gStandInServes{false};
std::atomic<int> gStandInsMade{0};

void registerStandIn()
{
    QVRegisterPDFPageParserIfAbsent(
        QVDocxPDFExporter::kPageParserFamily, "ocr",
        {[](const QVPDFOptions* options) {
             return gStandInServes.load() && QVPDFRequestWantsOCR(options);
         },
         [](QVPDFExportDocument*, std::atomic<bool>*, const QVPDFOptions*) -> QVPDFPageParserBase* {
             ++gStandInsMade;
             return nullptr;
         }});
}

const QVOCRParserRegistration standIn(registerStandIn);

struct StandInOn {
    StandInOn() { gStandInServes.store(true); }
    ~StandInOn() { gStandInServes.store(false); }
};

// Whether the parser chosen for a request is the stand-in: its factory is asked for a parser.
bool choosesStandIn(const char* code, const QVPDFOptions* options)
{
    const QVPDFPageParserFactory factory =
        QVFindPDFPageParser(code, QVDocxPDFExporter::kPageParserFamily, options);
    EXPECT_TRUE(factory.make) << code;
    if (!factory.make) {
        return false;
    }
    const int before = gStandInsMade.load();
    factory.make(nullptr, nullptr, options);
    return gStandInsMade.load() == before + 1;
}

TEST(QVOCRParserModule, ADocxOcrRequestFindsTheOcrParserTheEntryRegisteredForItsFamily)
{
    StandInOn on;
    // The engine's text parser of the family is in place before any OCR request of this test.
    QVRegisterBuiltinPDFExporters();
    QVPDFOptions text;
    QVPDFOptions ocr;
    ocr.ocrEnabled = true;
    for (const char* code : {"docx", "txt"}) {
        EXPECT_TRUE(choosesStandIn(code, &ocr)) << code;
        // The converter's start check admits the request it used to refuse.
        EXPECT_TRUE(QVFindPDFExporter(code).serves(&ocr)) << code;
        EXPECT_FALSE(choosesStandIn(code, &text)) << code;
        EXPECT_FALSE(choosesStandIn(code, nullptr)) << code;
    }
    EXPECT_TRUE(QVDocxPDFExporter::AcceptsOptions(&ocr));
    EXPECT_EQ(QVOCRParserModuleFailure(), nullptr);

    // The spreadsheet's OCR parser came through the same entry, beside its text parser.
    const QVPDFPageParserFactory sheets =
        QVFindPDFPageParser("xlsx", QVExcelPDFExporter::kPageParserFamily, &ocr);
    ASSERT_TRUE(sheets.make);
    ASSERT_TRUE(sheets.serves);
    EXPECT_FALSE(sheets.serves(&text));
}

} // namespace
