// Helpers of the spreadsheet model tests: a private temporary folder, the exact XML an element
// writer produces, and the spreadsheet options a test runs under.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "converter/base/QVPDFFormatOptions.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "tests/xlsx/XlsxTestSupport.h"
#include "xlsx/options/QVExcelManager.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace xlsxtest {

// A fresh private folder under $TMPDIR, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vc-xlsx-XXXXXX";
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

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

// The spreadsheet options of one test; the holder goes back to its defaults afterwards.
class ExcelOptionsScope {
public:
    explicit ExcelOptionsScope(int formatStyle = 0)
    {
        options.formatStyle = formatStyle;
        QVExcelManager::DestoryInstance();
        QVExcelManager::SharedInstance()->setOptions(&options);
    }
    ~ExcelOptionsScope() { QVExcelManager::DestoryInstance(); }
    ExcelOptionsScope(const ExcelOptionsScope&) = delete;
    ExcelOptionsScope& operator=(const ExcelOptionsScope&) = delete;

    QVPDF2ExcelOptions options;
};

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
