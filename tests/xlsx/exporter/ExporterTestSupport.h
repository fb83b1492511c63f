#pragma once
// Helpers of the spreadsheet exporter tests: a document over a private folder, fixed installed
// fonts, PDFs built from content streams, and the runs a page parser collected, as values.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/base/options/QVPDFOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "platform/fonts/QVFixedFontCatalog.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/EngineConfiguration.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFPageParser.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace exportertest {

using testsupport::setUpEngineConfiguration;

// Page resources naming Helvetica as /F1, Times-Roman as /F2 and Courier as /F3 (objects 3 to
// 5), plus `extra` entries (an ExtGState dictionary, say).
inline std::string fontResources(const std::string& extra = "")
{
    return "<< /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R >> " + extra + " >>";
}

inline std::vector<std::string> fontObjects()
{
    return {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"};
}

// One run as the tests look at it.
struct RunView {
    std::string text;
    float xLeft = 0, xRight = 0, yTop = 0, yBase = 0, yBottom = 0, width = 0;
    int index = 0;
    std::string fontName;
    std::string replaceName;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    int r = 0, g = 0, b = 0, a = 0;
};

inline std::string bytes(QVString* s)
{
    const char* p = s != nullptr ? s->UTF8String() : nullptr;
    return p != nullptr ? p : "";
}

inline int byte255(float c)
{
    return static_cast<int>(c * 255.0f + 0.5f);
}

inline RunView viewOf(QVExcelRunText* run)
{
    RunView v;
    v.text = bytes(run->text);
    v.xLeft = run->xLeft;
    v.xRight = run->xRight;
    v.yTop = run->yTop;
    v.yBase = run->yBase;
    v.yBottom = run->yBottom;
    v.width = run->Width;
    v.index = run->pdfScanIndex;
    QVExcelRunTextProperty* p = run->runProperty;
    v.fontName = bytes(p->fontName);
    v.replaceName = bytes(p->replaceFontName);
    v.fontSize = p->fontSize;
    v.bold = p->bold;
    v.italic = p->italic;
    if (p->color != nullptr) {
        v.r = byte255(p->color->components[0]);
        v.g = byte255(p->color->components[1]);
        v.b = byte255(p->color->components[2]);
        v.a = byte255(p->color->components[3]);
    }
    return v;
}

inline std::vector<std::string> textsOf(const std::vector<RunView>& runs)
{
    std::vector<std::string> out;
    for (const RunView& r : runs) {
        out.push_back(r.text);
    }
    return out;
}

// A spreadsheet document over a private folder, with the fonts Arial and Times New Roman
// installed for the test, and a parser's options.
class ParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpEngineConfiguration();
        for (const char* family : {"Arial", "Times New Roman"}) {
            QVFixedFontCatalog::Face face;
            face.names.family = family;
            face.names.style = "Regular";
            face.names.fullName = family;
            face.names.postScriptName = family;
            face.names.path = std::string("/fixed/") + family + ".ttf";
            catalog.addFace(face);
        }
        catalog.setUserInterfaceFamily("Arial");
        QVPDFFontUtilities::SystemFont_SetCatalog(&catalog);
        QVString* dest = new QVString(-1, (folder.path() + "/out.xlsx").c_str());
        QVString* format = new QVString(-1, "xlsx");
        document = new QVExcelDocument(format, dest, 1);
        format->release();
        dest->release();
    }
    void TearDown() override
    {
        if (document != nullptr) {
            document->removeWorkFolder();
            document->release();
        }
        QVPDFFontUtilities::SystemFont_SetCatalog(nullptr);
    }

    // The glued runs of the first page of a PDF built from `content`.
    std::vector<RunView> scan(const std::string& content, int formatStyle = 0,
                              const std::string& resources = fontResources(),
                              const std::string& pageEntries = "")
    {
        ScanDocument pdf(buildScanPdf({content}, resources, fontObjects(), pageEntries));
        options.excelOptions->formatStyle = formatStyle;
        QVExcelPDFPageParser parser(document, &cancel);
        parser.options = &options;
        std::vector<RunView> runs;
        EXPECT_TRUE(parser.scanPDFPage(pdf.page(1), 1, true));
        if (parser.excelPage() == nullptr) {
            return runs;
        }
        QVArray* list = parser.excelPage()->allRunTextArray;
        for (long i = 0; i < list->count(); ++i) {
            runs.push_back(viewOf(static_cast<QVExcelRunText*>(list->objectAtIndex(i))));
        }
        pageSize = parser.pageSize();
        return runs;
    }

    xlsxtest::TempFolder folder;
    QVAutoReleasePoolScope pool;
    QVFixedFontCatalog catalog;
    QVExcelDocument* document = nullptr;
    QVPDFOptions options;
    std::atomic<bool> cancel{false};
    QVSize pageSize = {0, 0};
};

} // namespace exportertest
