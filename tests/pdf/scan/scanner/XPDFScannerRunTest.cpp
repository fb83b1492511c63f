// Whole page runs: results, cancellation, failures inside a page, the work folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <new>
#include <stdexcept>

#include "foundation/containers/QVDictionary.h"
#include "pdf/document/base/gmem.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A page of 100,002 operators: one "q", 33,333 stroked lines of three operators, one "Q".
std::string longPage()
{
    std::string content = "q\n";
    for (int i = 0; i < 33333; ++i) {
        content += "0 0 m 10 10 l S\n";
    }
    return content + "Q\n";
}

int neverCancel(void*)
{
    return 0;
}

TEST(ScannerRun, NullPageGivesMissingAndEmptyCache)
{
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    EXPECT_EQ(scanner.scanPageAtIndex(nullptr, 0, false, true), kXPDFScanMissingPage);
    ASSERT_NE(scanner.getImageCache(), nullptr);
    EXPECT_EQ(scanner.getImageCache()->count(), 0);
    EXPECT_TRUE(delegate.lines.empty());
}

TEST(ScannerRun, PageRunsAndLeavesNoScannerBehind)
{
    ScanDocument doc(buildScanPdf({"0 0 10 10 re f"}));
    Page* page = doc.page(1);
    ASSERT_NE(page, nullptr);
    RecordingDelegate delegate;
    {
        XPDFScanner scanner(&delegate, nullptr, nullptr);
        EXPECT_EQ(scanner.scanPageAtIndex(page, 7, false, true), kXPDFScanDone);
        EXPECT_EQ(scanner.getPageIndex(), 7);
    }
    EXPECT_EQ(delegate.lines, (std::vector<std::string>{"path F 0 0 10 10"}));
    // The page must not keep a scanner that is gone: a later run without one sends nothing.
    EXPECT_EQ(page->getScanner(), nullptr);
    page->display(nullptr, 72, 72, 0, 0, 1, 0, neverCancel, nullptr, 1);
    EXPECT_EQ(delegate.lines.size(), 1u);
}

TEST(ScannerRun, AbortCheck)
{
    EXPECT_EQ(XPDFScanner_Callback_isCancelled(nullptr), 1);
    XPDFScanner noFlag(nullptr, nullptr, nullptr);
    EXPECT_EQ(XPDFScanner_Callback_isCancelled(&noFlag), 0);
    std::atomic<bool> flag{false};
    XPDFScanner withFlag(nullptr, nullptr, &flag);
    EXPECT_EQ(XPDFScanner_Callback_isCancelled(&withFlag), 0);
    flag = true;
    EXPECT_EQ(XPDFScanner_Callback_isCancelled(&withFlag), 1);
}

class ScannerCancel : public testing::TestWithParam<int> { };

// The flag set at the Nth event: nothing after it, and the page counts as run.
TEST_P(ScannerCancel, NoEventAfterTheFlag)
{
    const int stopAt = GetParam();
    ScanDocument doc(buildScanPdf({longPage()}));
    std::atomic<bool> flag{false};
    RecordingDelegate delegate;
    delegate.onEvent = [&](int n) {
        if (n == stopAt) {
            flag = true;
        }
    };
    XPDFScanner scanner(&delegate, nullptr, &flag);
    EXPECT_EQ(scanner.scanPageAtIndex(doc.page(1), 0, false, true), kXPDFScanDone);
    EXPECT_EQ(static_cast<int>(delegate.lines.size()), stopAt);
}
INSTANTIATE_TEST_SUITE_P(AtEvent, ScannerCancel, testing::Values(1, 10, 11, 100),
                         [](const testing::TestParamInfo<int>& i) {
                             return "Event" + std::to_string(i.param);
                         });

TEST(ScannerCancel, FlagSetBeforeTheScanSendsNothing)
{
    ScanDocument doc(buildScanPdf({"0 0 10 10 re f"}));
    std::atomic<bool> flag{true};
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, nullptr, &flag);
    EXPECT_EQ(scanner.scanPageAtIndex(doc.page(1), 0, false, true), kXPDFScanDone);
    EXPECT_TRUE(delegate.lines.empty());
}

enum class Failure { ReaderAllocation, RuntimeAllocation, OtherStandard };

struct FailureCase {
    const char* name;
    Failure failure;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScannerFailure : public testing::TestWithParam<FailureCase> { };

// A failure raised while the page runs (here by the receiver of the 3rd event, as a page
// parser that runs out of memory would) fails that page only: the events before it stand and
// the next page scans in full.
TEST_P(ScannerFailure, FailsThePageOnly)
{
    const Failure failure = GetParam().failure;
    std::string page = "0 0 10 10 re f\n";
    std::string content = "q ";
    for (int i = 0; i < 5; ++i) {
        content += page;
    }
    content += "Q";
    ScanDocument doc(buildScanPdf({content, content}));
    RecordingDelegate delegate;
    bool armed = true;
    delegate.onEvent = [&](int n) {
        if (!armed || n != 3) {
            return;
        }
        armed = false;
        switch (failure) {
        case Failure::ReaderAllocation:
            throw GMemException();
        case Failure::RuntimeAllocation:
            throw std::bad_alloc();
        case Failure::OtherStandard:
            throw std::runtime_error("broken");
        }
    };
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    EXPECT_EQ(scanner.scanPageAtIndex(doc.page(1), 0, false, true), kXPDFScanFailed);
    EXPECT_EQ(delegate.lines.size(), 3u);
    EXPECT_EQ(doc.page(1)->getScanner(), nullptr);

    delegate.lines.clear();
    EXPECT_EQ(scanner.scanPageAtIndex(doc.page(2), 1, false, true), kXPDFScanDone);
    EXPECT_EQ(delegate.lines.size(), 5u);
}

const FailureCase kFailures[] = {
    {"ReaderAllocation", Failure::ReaderAllocation},
    {"RuntimeAllocation", Failure::RuntimeAllocation},
    {"OtherStandardException", Failure::OtherStandard},
};
INSTANTIATE_TEST_SUITE_P(Failures, ScannerFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& i) { return i.param.name; });

// Hostile numbers, deep nesting and unknown resources never end the scan.
TEST(ScannerRun, HostileContentNeverEndsTheScan)
{
    const char* contents[] = {
        "0 0 m 1e300 1e300 l S",
        "[1e308 -1e308] 1e308 d 0 0 m 10 0 l S",
        "999999999999 999999999999 m h f",
        "q q q q q q q q q q q q q q q q q q q q 0 0 1 1 re f",
        "/NoSuchSpace cs 1 sc 0 0 1 1 re f",
        "<< /a [ [ [ [ [ [ ] ] ] ] ] ] >> 0 0 1 1 re f",
    };
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        int result = 0;
        scanLines(content, ScanDetail::Plain, "<< >>", {}, &result);
        EXPECT_EQ(result, kXPDFScanDone);
    }
}

TEST(ScannerRun, CreatesTempMediaUnderTheWorkFolder)
{
    testsupport::TempFolder temp("vc-scanner");
    ASSERT_TRUE(temp.ok());
    const std::string work = temp.path() + "/work";
    ASSERT_TRUE(fs::create_directory(work));
    QVString* folder = new QVString(-1, work.c_str());
    {
        XPDFScanner scanner(nullptr, folder, nullptr);
        EXPECT_STREQ(scanner.getTempMediaFolder()->UTF8String(), (work + "/tempMedia").c_str());
        XPDFScanner second(nullptr, folder, nullptr); // an existing folder is no error
    }
    EXPECT_TRUE(fs::is_directory(work + "/tempMedia"));
    folder->release();
}

// A run that fails removes its work folder while workers may still be scanning: a scanner made
// then must not make the folder again, or it would be left behind.
TEST(ScannerRun, DoesNotMakeAWorkFolderThatIsGone)
{
    testsupport::TempFolder temp("vc-scanner");
    ASSERT_TRUE(temp.ok());
    const std::string work = temp.path() + "/removed/work";
    QVString* folder = new QVString(-1, work.c_str());
    {
        XPDFScanner scanner(nullptr, folder, nullptr);
        EXPECT_STREQ(scanner.getTempMediaFolder()->UTF8String(), (work + "/tempMedia").c_str());
    }
    EXPECT_FALSE(fs::exists(temp.path() + "/removed"));
    folder->release();
}

} // namespace
