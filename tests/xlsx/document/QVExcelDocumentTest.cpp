// The document's life cycle: its work folder, the pages it receives, the ordered merge of the
// all-in-one mode and the removal of its own folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/xlsx/document/ExcelConversionFixture.h"
#include "xlsx/document/QVExcelAIOSWriter.h"

namespace {

using xlsxtest::exists;

void makeFile(const std::string& path, const char* text = "keep")
{
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fputs(text, f);
    fclose(f);
}

class ExcelDocument : public xlsxtest::ExcelConversion { };

} // namespace

TEST_F(ExcelDocument, WorkFolderIsHiddenBesideTheDestination)
{
    ASSERT_EQ(mkdir((tmp.path() + "/out").c_str(), 0700), 0);
    begin("/out/report.xlsx", 3);
    EXPECT_EQ(work(), tmp.path() + "/out/.report.xlsx");
    EXPECT_TRUE(document->isXlsx());
    EXPECT_EQ(document->sheetCount(), 3);
    EXPECT_FALSE(document->hasError());
    // The shared-strings part is begun at once.
    EXPECT_TRUE(exists(work() + "/xl/sharedStrings.xml"));
}

// Whatever holds the name, a folder, a file or a dangling link, it is left alone and the next
// free name is taken.
TEST_F(ExcelDocument, TakenWorkFolderNamesAreLeftAlone)
{
    ASSERT_EQ(mkdir((tmp.path() + "/.report.xlsx").c_str(), 0700), 0);
    makeFile(tmp.path() + "/.report.xlsx/mine.txt");
    makeFile(tmp.path() + "/.report.xlsx-2");
    ASSERT_EQ(symlink("/nonexistent/target", (tmp.path() + "/.report.xlsx-3").c_str()), 0);
    begin("/report.xlsx", 1);
    EXPECT_EQ(work(), tmp.path() + "/.report.xlsx-4");
    document->removeWorkFolder();
    EXPECT_FALSE(exists(tmp.path() + "/.report.xlsx-4"));
    EXPECT_EQ(xlsxtest::readFile(tmp.path() + "/.report.xlsx/mine.txt"), "keep");
    EXPECT_EQ(xlsxtest::readFile(tmp.path() + "/.report.xlsx-2"), "keep");
    EXPECT_TRUE(exists(tmp.path() + "/.report.xlsx-3"));
}

TEST_F(ExcelDocument, RemovingTheWorkFolderNeverFollowsLinks)
{
    ASSERT_EQ(mkdir((tmp.path() + "/elsewhere").c_str(), 0700), 0);
    makeFile(tmp.path() + "/elsewhere/precious.txt");
    begin("/report.xlsx", 1);
    ASSERT_EQ(symlink((tmp.path() + "/elsewhere").c_str(), (work() + "/link").c_str()), 0);
    document->removeWorkFolder();
    EXPECT_FALSE(exists(tmp.path() + "/.report.xlsx"));
    EXPECT_EQ(xlsxtest::readFile(tmp.path() + "/elsewhere/precious.txt"), "keep");
}

TEST_F(ExcelDocument, CapitalExtensionIsCsv)
{
    begin("/book.XLSX", 2);
    EXPECT_FALSE(document->isXlsx());
    EXPECT_FALSE(exists(work() + "/xl/sharedStrings.xml"));
}

TEST_F(ExcelDocument, PagesAreWrittenAndCountedInTheirSheetsTurn)
{
    begin("/book.xlsx", 2);
    // Sheet 1 is still being built: sheet 2 waits for its turn without holding its worker.
    QVExcelPage* first = newDocumentPage(1, {{1, 1, "a"}});
    deliver(newDocumentPage(2, {{1, 1, "b"}}));
    EXPECT_EQ(document->getWritePagesCount(), 0);
    EXPECT_FALSE(exists(work() + "/xl/worksheets/sheet2.xml"));
    // Sheet 1 arrives: both take their turns in order and are written at once.
    deliver(first);
    EXPECT_EQ(document->getWritePagesCount(), 2);
    EXPECT_EQ(document->getMergePagesCount(), 2);
    EXPECT_TRUE(exists(work() + "/xl/worksheets/sheet2.xml"));
    document->writeDocumentPage(nullptr);
    EXPECT_EQ(document->getWritePagesCount(), 2);
    // A number outside the conversion's pages would be a part the package does not name.
    deliver(newDocumentPage(3, {{1, 1, "c"}}));
    EXPECT_FALSE(exists(work() + "/xl/worksheets/sheet3.xml"));
    EXPECT_EQ(document->getWritePagesCount(), 2);
}

TEST_F(ExcelDocument, AllInOnePagesMergeInSheetOrder)
{
    scope.options.allInOneSheet = true;
    begin("/book.xlsx", 3);
    EXPECT_EQ(document->sheetCount(), 1);
    deliver(newDocumentPage(3, {{1, 1, "three"}}));
    EXPECT_EQ(document->getMergePagesCount(), 0);
    deliver(newDocumentPage(1, {{1, 1, "one"}}));
    EXPECT_EQ(document->getMergePagesCount(), 1);
    deliver(newDocumentPage(2, {{1, 1, "two"}}));
    EXPECT_EQ(document->getMergePagesCount(), 3);
    EXPECT_EQ(document->getWritePagesCount(), 3);
    // Nothing is written per page in this mode.
    EXPECT_FALSE(exists(work() + "/xl/worksheets/sheet3.xml"));
}

// A failed page no longer stops the merge: the pages after it arrive in the sheet.
TEST_F(ExcelDocument, AllInOneMergeGoesOnPastAFailedPage)
{
    scope.options.allInOneSheet = true;
    begin("/book.xlsx", 4);
    deliver(newDocumentPage(1, {{1, 1, "one"}}));
    deliver(newDocumentPage(3, {{1, 1, "three"}}));
    EXPECT_EQ(document->getMergePagesCount(), 1);
    document->pageFailed(2);
    EXPECT_EQ(document->getMergePagesCount(), 2);
    deliver(newDocumentPage(4, {{1, 1, "four"}}));
    EXPECT_EQ(document->getMergePagesCount(), 3);
    document->pageFailed(0);
    document->pageFailed(99);
    EXPECT_EQ(document->getMergePagesCount(), 3);
}

// Workers deliver pages at once and out of order: every page is merged exactly once, in sheet
// order, so page n lands on row n.
TEST_F(ExcelDocument, ConcurrentWorkersMergeEveryPageOnceInOrder)
{
    constexpr int kPages = 48;
    constexpr int kWorkers = 6;
    scope.options.allInOneSheet = true;
    begin("/book.xlsx", kPages);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            QVAutoReleasePoolScope threadPool;
            for (int i = next.fetch_add(1); i < kPages; i = next.fetch_add(1)) {
                // Later pages first within each stride, so that many wait for earlier ones.
                const int number = kPages - i;
                const std::string text = "p" + std::to_string(number);
                deliver(newDocumentPage(number, {{1, 1, text.c_str()}}));
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(document->getWritePagesCount(), kPages);
    EXPECT_EQ(document->getMergePagesCount(), kPages);
    ASSERT_EQ(document->packetZipFileIfNeed(nullptr), 0) << document->endFailureMessage();
    const std::string sheet = xlsxtest::zipPart(destination, "xl/worksheets/sheet1.xml");
    const std::string strings = xlsxtest::zipPart(destination, "xl/sharedStrings.xml");
    for (int n = 1; n <= kPages; ++n) {
        EXPECT_NE(sheet.find("<row r=\"" + std::to_string(n) + "\""), std::string::npos) << n;
    }
    EXPECT_EQ(sheet.find("<row r=\"" + std::to_string(kPages + 1) + "\""), std::string::npos);
    EXPECT_NE(strings.find("p48"), std::string::npos);
}
