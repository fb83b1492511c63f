// The package at the end of a conversion: the workbook parts, the zip, the CSV folder moved
// into place, and every way that can fail without losing the work or claiming success.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "tests/xlsx/document/ExcelConversionFixture.h"

namespace {

using xlsxtest::exists;
using xlsxtest::zipNames;
using xlsxtest::zipPart;

const char* const kWorksheetRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char* const kOfficeRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

void makeFile(const std::string& path, const char* text = "keep")
{
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fputs(text, f);
    fclose(f);
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& n : names) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

class ExcelPackage : public xlsxtest::ExcelConversion {
protected:
    // A conversion of `pages` one-cell pages, page n holding "page n".
    void convertPages(const std::string& relative, int pages)
    {
        begin(relative, pages);
        for (int n = 1; n <= pages; ++n) {
            const std::string text = "page " + std::to_string(n);
            deliver(newDocumentPage(n, {{1, 1, text.c_str()}}));
        }
    }
};

} // namespace

TEST_F(ExcelPackage, ThreePagesNameSheetsAndParts)
{
    ASSERT_EQ(mkdir((tmp.path() + "/out").c_str(), 0700), 0);
    convertPages("/out/report.xlsx", 3);
    EXPECT_EQ(work(), tmp.path() + "/out/.report.xlsx");
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    EXPECT_FALSE(exists(tmp.path() + "/out/.report.xlsx"));
    const std::string book = destination;

    std::string rels;
    for (int n = 1; n <= 3; ++n) {
        rels += "<Relationship Id=\"rId" + std::to_string(n) + "\" Type=\"" + kWorksheetRel +
                "\" Target=\"worksheets/sheet" + std::to_string(n) + ".xml\"/>";
    }
    rels += std::string("<Relationship Id=\"rId4\" Type=\"") + kOfficeRel +
            "theme\" Target=\"theme/theme1.xml\"/><Relationship Id=\"rId5\" Type=\"" + kOfficeRel +
            "styles\" Target=\"styles.xml\"/><Relationship Id=\"rId6\" Type=\"" + kOfficeRel +
            "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    const std::string workbookRels = zipPart(book, "xl/_rels/workbook.xml.rels");
    EXPECT_NE(workbookRels.find(rels), std::string::npos) << workbookRels;

    EXPECT_NE(zipPart(book, "xl/workbook.xml")
                  .find("<sheets><sheet name=\"Sheet 1\" sheetId=\"1\" r:id=\"rId1\"/>"
                        "<sheet name=\"Sheet 2\" sheetId=\"2\" r:id=\"rId2\"/>"
                        "<sheet name=\"Sheet 3\" sheetId=\"3\" r:id=\"rId3\"/></sheets>"),
              std::string::npos);
    const std::string app = zipPart(book, "docProps/app.xml");
    EXPECT_NE(app.find("<TitlesOfParts><vt:vector size=\"3\" baseType=\"lpstr\"><vt:lpstr>Sheet1"
                       "</vt:lpstr><vt:lpstr>Sheet2</vt:lpstr><vt:lpstr>Sheet3</vt:lpstr>"),
              std::string::npos)
        << app;
    EXPECT_NE(app.find("<vt:i4>3</vt:i4>"), std::string::npos);
    const std::vector<std::string> names = zipNames(book);
    for (const char* part :
         {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
          "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml",
          "xl/theme/theme1.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
          "xl/worksheets/sheet3.xml"}) {
        EXPECT_TRUE(contains(names, part)) << part;
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_NE(zipPart(book, "[Content_Types].xml")
                  .find("<Override PartName=\"/xl/worksheets/sheet3.xml\""),
              std::string::npos);
    EXPECT_NE(zipPart(book, "xl/sharedStrings.xml").find("page 3"), std::string::npos);
}

TEST_F(ExcelPackage, AllInOneHasExactlyOneWorksheet)
{
    scope.options.allInOneSheet = true;
    convertPages("/book.xlsx", 3);
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    const std::vector<std::string> names = zipNames(destination);
    EXPECT_TRUE(contains(names, "xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(contains(names, "xl/worksheets/sheet2.xml"));
    const std::string sheet = zipPart(destination, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<c r=\"A3\""), std::string::npos);
    EXPECT_EQ(sheet.find("<c r=\"A4\""), std::string::npos);
    EXPECT_EQ(zipPart(destination, "[Content_Types].xml").find("sheet2.xml"), std::string::npos);
}

// Page 2 fails; pages 1 and 3 are stacked with nothing lost after the gap.
TEST_F(ExcelPackage, AllInOneSheetKeepsThePagesAfterAFailedOne)
{
    scope.options.allInOneSheet = true;
    begin("/book.xlsx", 3);
    deliver(newDocumentPage(3, {{1, 1, "three"}, {2, 1, "three b"}}));
    deliver(newDocumentPage(1, {{1, 1, "one"}}));
    document->pageFailed(2);
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    const std::string sheet = zipPart(destination, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<row r=\"3\""), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("<row r=\"4\""), std::string::npos);
}

// A page that never arrived (and was not reported) still lets the later pages in at the end.
TEST_F(ExcelPackage, AllInOneMergesStoredPagesAtPackaging)
{
    scope.options.allInOneSheet = true;
    begin("/book.xlsx", 3);
    deliver(newDocumentPage(1, {{1, 1, "one"}}));
    deliver(newDocumentPage(3, {{1, 1, "three"}}));
    EXPECT_EQ(document->getMergePagesCount(), 1);
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    EXPECT_NE(zipPart(destination, "xl/worksheets/sheet1.xml").find("<c r=\"A2\""),
              std::string::npos);
}

TEST_F(ExcelPackage, UnfilledSheetIsAnEmptyWorksheet)
{
    begin("/book.xlsx", 3);
    deliver(newDocumentPage(1, {{1, 1, "one"}}));
    document->pageFailed(2);
    deliver(newDocumentPage(3, {{1, 1, "three"}}));
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    const std::string empty = zipPart(destination, "xl/worksheets/sheet2.xml");
    EXPECT_NE(empty.find("<sheetData/>"), std::string::npos) << empty;
    EXPECT_NE(zipPart(destination, "xl/worksheets/sheet3.xml").find("<c r=\"A1\""),
              std::string::npos);
}

TEST_F(ExcelPackage, CorePropertiesWithoutCreatorHoldTitleAndUtcDates)
{
    // Far from UTC: local time marked Z would be nine hours off. The zone is read again once
    // the variable is restored (the guard ends after the variable's scope).
    struct ZoneReset {
        ~ZoneReset() { tzset(); }
    } reset;
    xlsxtest::EnvScope zone("TZ", "Asia/Tokyo");
    tzset();
    convertPages("/report.xlsx", 1);
    const time_t before = time(nullptr);
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    const std::string core = zipPart(destination, "docProps/core.xml");
    const size_t open = core.find("<dc:title>");
    ASSERT_NE(open, std::string::npos) << core;
    const std::string body = core.substr(open);
    const size_t stamp = body.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">") + 43;
    const std::string date = body.substr(stamp, 20);
    EXPECT_EQ(body,
              "<dc:title>report.xlsx</dc:title><dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
                  date + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + date +
                  "</dcterms:modified></cp:coreProperties>");
    struct tm parsed = {};
    ASSERT_NE(strptime(date.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parsed), nullptr) << date;
    const time_t written = timegm(&parsed);
    EXPECT_LE(std::abs(static_cast<long>(written - before)), 120L) << date;
}

TEST_F(ExcelPackage, MetadataReachesTheProperties)
{
    convertPages("/report.xlsx", 1);
    document->setMetadata({"Ann Writer", "Bo Editor", "Ledger & Co"});
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    const std::string core = zipPart(destination, "docProps/core.xml");
    EXPECT_NE(core.find("</dc:title><dc:creator>Ann Writer</dc:creator><cp:lastModifiedBy>Bo "
                        "Editor</cp:lastModifiedBy><dcterms:created"),
              std::string::npos)
        << core;
    EXPECT_NE(zipPart(destination, "docProps/app.xml").find("<Company>Ledger &amp; Co</Company>"),
              std::string::npos);
}

TEST_F(ExcelPackage, MissingThemeFailsAndKeepsTheWork)
{
    convertPages("/book.xlsx", 1);
    xlsxtest::TempFolder emptyRoot;
    xlsxtest::EnvScope root("VELLUMCORE_RESOURCE_ROOT", emptyRoot.path().c_str());
    EXPECT_NE(document->packetZipFileIfNeed(nullptr), 0);
    ASSERT_NE(document->endFailureMessage(), nullptr);
    EXPECT_EQ(
        std::string(document->endFailureMessage()).rfind("The workbook theme is missing: ", 0), 0u)
        << document->endFailureMessage();
    EXPECT_FALSE(exists(destination));
    EXPECT_TRUE(exists(work() + "/xl/worksheets/sheet1.xml"));
}

// A page's part that could not be written fails the package; nothing claims success.
TEST_F(ExcelPackage, PagePartThatCouldNotBeWrittenFailsThePackage)
{
    begin("/book.xlsx", 2);
    deliver(newDocumentPage(1, {{1, 1, "one"}}));
    ASSERT_EQ(symlink("/dev/full", (work() + "/xl/worksheets/sheet2.xml").c_str()), 0);
    deliver(newDocumentPage(2, {{1, 1, "two"}}));
    EXPECT_NE(document->packetZipFileIfNeed(nullptr), 0);
    EXPECT_STREQ(document->endFailureMessage(), "The worksheet of page 2 could not be written.");
    EXPECT_FALSE(exists(destination));
    EXPECT_TRUE(exists(work()));
}

// A file where a part's folder belongs.
TEST_F(ExcelPackage, WorkbookPartThatCouldNotBeWrittenFailsThePackage)
{
    convertPages("/book.xlsx", 1);
    makeFile(work() + "/docProps");
    EXPECT_NE(document->packetZipFileIfNeed(nullptr), 0);
    // The folder and the system's reason follow.
    EXPECT_EQ(std::string(document->endFailureMessage()),
              "The workbook parts could not be written in " + work() + ": Not a directory.");
    EXPECT_FALSE(exists(destination));
    EXPECT_TRUE(exists(work()));
}

TEST_F(ExcelPackage, FailedZipFailsAndKeepsTheWork)
{
    ASSERT_EQ(mkdir((tmp.path() + "/book.xlsx").c_str(), 0700), 0);
    convertPages("/book.xlsx", 1);
    EXPECT_NE(document->packetZipFileIfNeed(nullptr), 0);
    ASSERT_NE(document->endFailureMessage(), nullptr);
    EXPECT_EQ(std::string(document->endFailureMessage())
                  .rfind("The workbook could not be written to ", 0),
              0u);
    EXPECT_TRUE(exists(work() + "/xl/workbook.xml"));
}

namespace {

// Every file may grow to this size while the package is made: each part fits, the archive
// does not, so the zip is cut short.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old_ = {};
    void (*previous_)(int) = SIG_DFL;
};

} // namespace

TEST_F(ExcelPackage, ZipCutShortLeavesNoPartialArchive)
{
    begin("/book.xlsx", 2);
    for (int n = 1; n <= 2; ++n) {
        // Large sheets whose cells all name one shared string: the parts written at packaging
        // stay small.
        QVExcelPage* page = xlsxtest::newPage(n, document->workFolder(), {});
        for (int r = 1; r <= 1500; ++r) {
            auto* row = new QVExcelRow();
            row->rowIndex = r;
            QVExcelCell* cell = xlsxtest::newCell(r, 1 + r % 7, "x", 0);
            row->addCell(cell);
            cell->release();
            page->sheetRows->addObject(row);
            row->release();
        }
        deliver(page);
    }
    int rc = 0;
    {
        FileSizeLimit limit(16 * 1024);
        rc = document->packetZipFileIfNeed(nullptr);
    }
    EXPECT_NE(rc, 0);
    ASSERT_NE(document->endFailureMessage(), nullptr);
    EXPECT_EQ(std::string(document->endFailureMessage())
                  .rfind("The workbook could not be written to ", 0),
              0u)
        << document->endFailureMessage();
    EXPECT_FALSE(exists(destination));
    EXPECT_TRUE(exists(work() + "/xl/worksheets/sheet2.xml"));
}

namespace {

struct LimitCase {
    const char* name;
    const char* destination;
    bool allInOne;
    int row;
    int column;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelPackageLimits : public xlsxtest::ExcelConversion,
                           public ::testing::WithParamInterface<LimitCase> { };

} // namespace

// Cells beyond the sheet are left out; the output is still written, but the conversion
// reports that the sheet is incomplete.
TEST_P(ExcelPackageLimits, OutputWrittenAndLimitReported)
{
    const LimitCase& c = GetParam();
    scope.options.allInOneSheet = c.allInOne;
    begin(c.destination, 1);
    QVExcelPage* page = newDocumentPage(1, {{1, 1, "kept"}, {c.row, c.column, "beyond"}});
    deliver(page);
    EXPECT_NE(document->packetZipFileIfNeed(nullptr), 0);
    EXPECT_STREQ(document->endFailureMessage(),
                 "The sheet is incomplete: a worksheet holds at most 1,048,576 rows and 16,384 "
                 "columns, and the cells beyond were left out.");
    if (document->isXlsx()) {
        const std::string sheet = zipPart(destination, "xl/worksheets/sheet1.xml");
        EXPECT_NE(sheet.find("<c r=\"A1\""), std::string::npos);
        EXPECT_EQ(sheet.find("<c r=\"", sheet.find("<c r=\"A1\"") + 1), std::string::npos);
    } else {
        EXPECT_EQ(xlsxtest::readUtf16(destination + "/Sheet 1.csv"), "\xEF\xBB\xBFkept\n");
    }
    EXPECT_FALSE(exists(work()));
}

const LimitCase kLimitCases[] = {
    {"RowPerPage", "/book.xlsx", false, 1048577, 1},
    {"ColumnPerPage", "/book.xlsx", false, 1, 16385},
    {"RowAllInOne", "/book.xlsx", true, 1048577, 1},
    {"ColumnAllInOneCsv", "/book.csv", true, 1, 16385},
    {"RowPerPageCsv", "/book.csv", false, 1048577, 2},
};

INSTANTIATE_TEST_SUITE_P(Limits, ExcelPackageLimits, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExcelPackage, CsvFolderMovesToTheDestination)
{
    convertPages("/report", 2);
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    EXPECT_EQ(xlsxtest::readUtf16(destination + "/Sheet 1.csv"), "\xEF\xBB\xBFpage 1\n");
    EXPECT_EQ(xlsxtest::readUtf16(destination + "/Sheet 2.csv"), "\xEF\xBB\xBFpage 2\n");
    EXPECT_FALSE(exists(tmp.path() + "/.report"));
}

TEST_F(ExcelPackage, AllInOneCsvIsOneFile)
{
    scope.options.allInOneSheet = true;
    scope.options.allInOneSheetAddToRow = false;
    convertPages("/report.XLSX", 2);
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    EXPECT_EQ(xlsxtest::readUtf16(destination + "/Sheet 1.csv"), "\xEF\xBB\xBFpage 1\tpage 2\n");
    EXPECT_FALSE(exists(destination + "/Sheet 2.csv"));
}

// A destination "config" must not touch ".config", which the run did not make.
TEST_F(ExcelPackage, CsvLeavesAnotherHiddenFolderAlone)
{
    ASSERT_EQ(mkdir((tmp.path() + "/.config").c_str(), 0700), 0);
    makeFile(tmp.path() + "/.config/settings");
    convertPages("/config", 1);
    EXPECT_EQ(work(), tmp.path() + "/.config-2");
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    EXPECT_EQ(xlsxtest::readFile(tmp.path() + "/.config/settings"), "keep");
    EXPECT_TRUE(exists(tmp.path() + "/config/Sheet 1.csv"));
    EXPECT_FALSE(exists(tmp.path() + "/.config-2"));
}

TEST_F(ExcelPackage, CsvReplacesAnEarlierCsvOutput)
{
    ASSERT_EQ(mkdir((tmp.path() + "/report").c_str(), 0700), 0);
    makeFile(tmp.path() + "/report/Sheet 1.csv");
    makeFile(tmp.path() + "/report/Sheet 7.csv");
    convertPages("/report", 1);
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    EXPECT_EQ(xlsxtest::readUtf16(destination + "/Sheet 1.csv"), "\xEF\xBB\xBFpage 1\n");
    EXPECT_FALSE(exists(destination + "/Sheet 7.csv"));
}

namespace {

struct TakenCase {
    const char* name;
    const char* file; // a file inside a destination folder, or null for a file destination
};

void PrintTo(const TakenCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelPackageCsvTaken : public xlsxtest::ExcelConversion,
                             public ::testing::WithParamInterface<TakenCase> { };

} // namespace

TEST_P(ExcelPackageCsvTaken, OtherContentIsNeverReplaced)
{
    const std::string target = tmp.path() + "/report";
    if (GetParam().file == nullptr) {
        makeFile(target);
    } else {
        ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
        makeFile(target + "/" + GetParam().file);
    }
    begin("/report", 1);
    deliver(newDocumentPage(1, {{1, 1, "x"}}));
    EXPECT_NE(document->packetZipFileIfNeed(nullptr), 0);
    EXPECT_STREQ(document->endFailureMessage(),
                 (target + " already exists and is not an earlier CSV output.").c_str());
    EXPECT_TRUE(exists(work() + "/Sheet 1.csv"));
    if (GetParam().file) {
        EXPECT_EQ(xlsxtest::readFile(target + "/" + GetParam().file), "keep");
    } else {
        EXPECT_EQ(xlsxtest::readFile(target), "keep");
    }
}

const TakenCase kTaken[] = {
    {"AFile", nullptr},
    {"FolderWithOtherFiles", "notes.txt"},
    {"FolderWithLookalike", "Sheet 01.csv"},
};

INSTANTIATE_TEST_SUITE_P(Destinations, ExcelPackageCsvTaken, ::testing::ValuesIn(kTaken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExcelPackage, ZippedCsvHoldsTheSheets)
{
    scope.options.zipCSV = 1;
    convertPages("/report.zip", 2);
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    const std::vector<std::string> names = zipNames(destination);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_TRUE(contains(names, "Sheet 1.csv"));
    EXPECT_FALSE(exists(tmp.path() + "/.report.zip"));
    EXPECT_FALSE(exists(destination + ".deleted"));
}
