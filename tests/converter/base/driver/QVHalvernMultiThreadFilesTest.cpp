// The driver over real files: the damaged and encrypted fixtures of the reader and Debian's
// documentation PDFs, with an exporter that runs every page through the page scanner and counts
// its text. Every file ends with exactly one end event; whether it opens agrees with the fixture
// manifest, and with qpdf where no manifest speaks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "converter/base/driver/QVHalvernMultiThread.h"
#include "converter/base/driver/QVHalvernMultiThreadDelegate.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/support/RunProgram.h"

using namespace convtest;

namespace {

class TextCounter : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override
    {
        ++texts;
    }
    long texts = 0;
};

// Scans every page it is given; a page reaches it only when it loaded. A page whose scan
// fails is a failed page.
class ScanOnlyExporter : public QVPDFExporter {
public:
    explicit ScanOnlyExporter(const std::string& folder) : workFolder(folder) { }

    bool convertPDFPage(Page* page, int pageIndex, int, int, std::atomic<bool>* cancel,
                        bool) override
    {
        if (page == nullptr || !page->isOk()) {
            return false;
        }
        loaded.fetch_add(1);
        QVAutoReleasePoolScope pool;
        QVString* folder = new QVString(-1L, workFolder.c_str());
        TextCounter counter;
        int result;
        {
            XPDFScanner scanner(&counter, folder, cancel);
            result = scanner.scanPageAtIndex(page, pageIndex, false, true);
        }
        folder->release();
        texts.fetch_add(counter.texts);
        return result == kXPDFScanDone;
    }
    std::string workFolder;
    std::atomic<int> loaded{0};
    std::atomic<long> texts{0};
};

class EndCounter : public QVHalvernMultiThreadDelegate {
public:
    void didStartConversion(QVHalvernMultiThread*, bool, char*) override { }
    void didEndConversion(QVHalvernMultiThread*, bool ok, char* message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++ends;
        endOk = ok;
        endMessage = message;
    }
    void didEndPageIndex(QVHalvernMultiThread*, int, int, bool, char*) override { }
    void willSaveDoc(QVHalvernMultiThread*) override { }
    void catchException(QVHalvernMultiThread*, void*) override { }

    std::mutex mutex;
    int ends = 0;
    bool endOk = false;
    std::string endMessage;
};

struct FileCase {
    std::string path;
    std::string password;
    // "open", "refuse", or "qpdf" (ask qpdf at test time).
    std::string expect;
    int pagesToConvert;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.path << (c.password.empty() ? "" : " (password)");
}

// True when qpdf reads the file (exit 0, or 3 for warnings).
bool qpdfOpens(const std::string& path, const std::string& password)
{
    std::vector<std::string> args = {"/usr/bin/qpdf", "--show-npages"};
    if (!password.empty()) {
        args.push_back("--password=" + password);
    }
    args.push_back(path);
    testsupport::ProgramIo io;
    io.out = "/dev/null";
    io.err = "/dev/null";
    const int status = testsupport::runProgram(args, io).status;
    return status == 0 || status == 3;
}

std::vector<FileCase> cases()
{
    std::vector<FileCase> all;
    std::ifstream manifest(fixture("damaged", "manifest.txt"));
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name;
        std::string outcome;
        fields >> name >> outcome;
        all.push_back({fixture("damaged", name), "", outcome == "refuse" ? "refuse" : "open", 3});
    }
    for (const char* name : {"rc4-40.pdf", "rc4-128.pdf", "aes-128.pdf", "aes-256-r5.pdf",
                             "aes-256-r6.pdf", "aes-128-objstm-flate.pdf"}) {
        all.push_back({fixture("xref", name), "user-pw", "qpdf", 3});
        all.push_back({fixture("xref", name), "", "qpdf", 3});
        all.push_back({fixture("xref", name), "wrong", "qpdf", 3});
    }
    for (const char* name : {"annots.pdf", "broken-xref.pdf", "no-catalog.pdf", "no-header.pdf",
                             "unknown-handler.pdf", "linearized.pdf", "forms.pdf"}) {
        all.push_back({fixture("docs", name), "", "qpdf", 3});
    }
    for (const char* path :
         {"/usr/share/doc/libtasn1-doc/libtasn1.pdf", "/usr/share/doc/r-doc-pdf/manual/R-data.pdf",
          "/usr/share/doc/r-doc-pdf/manual/R-FAQ.pdf"}) {
        all.push_back({path, "", "qpdf", 8});
    }
    return all;
}

class DriverFilesTest : public ::testing::TestWithParam<FileCase> { };

TEST_P(DriverFilesTest, OneEndPerFileAndOpeningAgreesWithThePeer)
{
    const FileCase& c = GetParam();
    if (access(c.path.c_str(), R_OK) != 0) {
        FAIL() << "missing: " << c.path << " (scripts/install-deps installs it)";
    }
    bool expectOpen = c.expect == "open";
    if (c.expect == "qpdf") {
        ASSERT_EQ(access("/usr/bin/qpdf", X_OK), 0)
            << "qpdf is missing; scripts/install-deps installs it";
        expectOpen = qpdfOpens(c.path, c.password);
    }
    EndCounter listener;
    TempDir work;
    ScanOnlyExporter exporter(work.path());
    QVPDFOptions options;
    options.threadCount = 4;
    {
        QVHalvernMultiThread driver(&listener);
        QVAutoReleasePoolScope pool;
        QVString* path = new QVString(-1L, c.path.c_str());
        QVString* password = c.password.empty() ? nullptr : new QVString(-1L, c.password.c_str());
        QVArray* pages = new QVArray();
        for (int i = 1; i <= c.pagesToConvert; ++i) {
            pages->addObject(i);
        }
        ASSERT_TRUE(
            driver.convertPDFAtPath(&exporter, path, password, pages, nullptr, nullptr, &options));
        QVReleaseAndClear(path);
        QVReleaseAndClear(password);
        QVReleaseAndClear(pages);
    }
    EXPECT_EQ(listener.ends, 1);
    EXPECT_EQ(listener.endOk, expectOpen) << listener.endMessage;
    if (!expectOpen) {
        // The cause comes first, the fixed message last.
        const std::string& m = listener.endMessage;
        const size_t lineEnd = m.rfind('\n');
        ASSERT_NE(lineEnd, std::string::npos) << m;
        EXPECT_EQ(m.substr(lineEnd + 1), "The PDF document cannot be opened.");
        if (!c.password.empty()) {
            EXPECT_EQ(m.substr(0, lineEnd), "The password is wrong.");
        }
        EXPECT_EQ(exporter.loaded.load(), 0);
    } else if (c.expect == "open") {
        EXPECT_EQ(exporter.loaded.load(), 3);
    }
    if (c.path.rfind("/usr/share/", 0) == 0) {
        // Debian's manuals are text documents: their pages must reach the scanner's text events.
        EXPECT_GT(exporter.texts.load(), 1000) << c.path;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DriverFilesTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                             std::string name =
                                 info.param.path.substr(info.param.path.find_last_of('/') + 1);
                             name = name.substr(0, name.size() - 4);
                             if (info.param.password == "user-pw") {
                                 name += "_password";
                             } else if (!info.param.password.empty()) {
                                 name += "_wrong_password";
                             }
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
