// Helpers of the spreadsheet model tests: a private temporary folder, the exact XML an element
// writer produces, and the spreadsheet options a test runs under.
#pragma once

#include <functional>
#include <string>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/xlsx/XlsxTestSupport.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace xlsxtest {

// A fresh private folder under $TMPDIR, removed with everything in it at the end.
using TempFolder = testsupport::TempFolder;

// The bytes an element writer produces on a writer of its own (no byte order mark).
inline std::string captureXml(const std::function<void(QVXMLFileWriter*)>& write)
{
    TempFolder folder;
    const std::string path = folder.path() + "/part.xml";
    QVAutoReleasePoolScope pool;
    auto* pathText = new QVString(-1, path.c_str());
    auto* writer = new QVXMLFileWriter(pathText, false);
    pathText->release();
    write(writer);
    writer->closeFile();
    writer->release();
    return readFile(path);
}

// The spreadsheet options of one test: the record a request would carry (edit it freely) and
// the values the pipeline is handed from it. The process-wide holder is left alone.
class ExcelOptionsScope {
public:
    explicit ExcelOptionsScope(int formatStyle = 0) { options.formatStyle = formatStyle; }
    ExcelOptionsScope(const ExcelOptionsScope&) = delete;
    ExcelOptionsScope& operator=(const ExcelOptionsScope&) = delete;

    // The values of the record as it stands now.
    QVExcelOptionValues values() const { return QVExcelOptionValues(options); }

    QVPDF2ExcelOptions options;
};

// The values of a default options record with this format style.
inline QVExcelOptionValues optionValues(int formatStyle)
{
    QVPDF2ExcelOptions options;
    options.formatStyle = formatStyle;
    return QVExcelOptionValues(options);
}

// A new run owned by the caller: the text, its left and right ends, and a 12-point property
// named "Calibri" (font and family) without colour.
inline QVExcelRunText* newRun(const char* text, float xLeft = 0.0f, float xRight = 0.0f)
{
    auto* run = new QVExcelRunText();
    auto* runText = new QVString(-1, text);
    run->setText(runText);
    runText->release();
    auto* name = new QVString(-1, "Calibri");
    run->runProperty->setFontName(name);
    run->runProperty->setFamilyName(name);
    name->release();
    run->xLeft = xLeft;
    run->xRight = xRight;
    return run;
}

} // namespace xlsxtest
