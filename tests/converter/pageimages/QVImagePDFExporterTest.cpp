#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "converter/base/options/QVPDFOptions.h"
#include "converter/pageimages/QVImagePDFExporter.h"
#include "facade/QVPDF2AllConverter.h"
#include "facade/QVPDF2AllConverterDelegate.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "tests/converter/pageimages/PageImageTestSupport.h"

using namespace pageimagetest;
namespace fs = std::filesystem;

namespace {

class EndListener : public QVPDF2AllConverterDelegate {
public:
    void didStartConversion(QVPDF2AllConverter*, bool, char*) override { }
    void didEndConversion(QVPDF2AllConverter*, bool ok, char* message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ends++;
        endOk = ok;
        endMessage = message != nullptr ? message : "";
    }
    void didEndPageIndex(QVPDF2AllConverter*, int merged, int, bool ok, char*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        (ok ? pagesOk : pagesFailed)++;
        progress.push_back(merged);
    }
    void willSaveDoc(QVPDF2AllConverter*) override { }
    void catchException(QVPDF2AllConverter*, void*) override { }

    std::mutex mutex;
    int ends = 0;
    bool endOk = false;
    std::string endMessage;
    int pagesOk = 0;
    int pagesFailed = 0;
    std::vector<int> progress; // the pages counted in each page event, in order
};

class PageImageExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<PageSpec> pages;
        for (int i = 1; i <= 10; ++i) {
            // Page i draws a black box i points wide, so pages can be told apart.
            pages.push_back(
                {"0 0 120 80", "", 0, "0 0 0 rg 0 0 " + std::to_string(i * 10) + " 80 re f"});
        }
        pdf = writePdf(dir.file("doc.pdf"), pages);
        options.imageOptions->dpi = 72;
        options.imageOptions->formatIndex = 1;
        options.threadCount = 2;
    }

    // A synchronous conversion; the listener has its one end event when this returns.
    bool convert(const char* code, const std::string& destination, std::vector<int> pages)
    {
        QVPDF2AllConverter converter(&listener);
        const bool started =
            converter.convertPDFItem(pdf.c_str(), nullptr, pages.data(), int(pages.size()), code,
                                     destination.c_str(), &options, false);
        written = converter.outputPath() != nullptr ? converter.outputPath() : "";
        return started;
    }

    // Begins a run on destination for the test to drive by hand, with cancel (may be null) as
    // the run's flag.
    void beginByHand(QVImagePDFExporter& exporter, const std::string& destination, int pageCount,
                     std::atomic<bool>* cancel)
    {
        exporter.options = &options;
        exporter.cancelFlag = cancel;
        QVString* format = new QVString("png");
        QVString* path = new QVString("%s", destination.c_str());
        exporter.convertPDFBegin(format, path, pageCount);
        format->release();
        path->release();
    }

    testsupport::TempFolder dir{"vc-pageimg"};
    std::string pdf;
    QVPDFOptions options;
    EndListener listener;
    std::string written;
};

TEST_F(PageImageExport, PagesAreNamedByTheirOrdinal)
{
    const std::string out = dir.file("out");
    ASSERT_TRUE(convert("png", out, {5, 9}));
    EXPECT_TRUE(listener.endOk) << listener.endMessage;
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"IMG_P00001.PNG", "IMG_P00002.PNG"}));
    // Page 5 draws 50 points of ink, page 9 draws 90: the first image is page 5.
    const std::string first = decodedPixels(out + "/IMG_P00001.PNG", "gray");
    ASSERT_EQ(first.size(), size_t(120) * 80);
    EXPECT_EQ(static_cast<unsigned char>(first[45]), 0);
    EXPECT_EQ(static_cast<unsigned char>(first[55]), 255);
    const testsupport::RunResult info =
        testsupport::runProgram({"identify", "-format", "%w %h", out + "/IMG_P00002.PNG"});
    EXPECT_EQ(info.out, "120 80");
}

TEST_F(PageImageExport, TheOptionsChooseTheFormatAndPrefixWhateverTheCode)
{
    const struct {
        const char* code;
        int formatIndex;
        const char* prefix;
        const char* fileName;
        const char* fileSays;
    } cases[] = {
        {"png", 0, "IMG", "IMG_P00001.JPEG", "JPEG image data"},
        {"image", 2, "IMG", "IMG_P00001.BMP", "PC bitmap"},
        {"jpg", 3, "Page", "Page_P00001.GIF", "GIF image data"},
        {"tif", 4, "IMG", "IMG_P00001.TIFF", "TIFF image data"},
        {"tga", 5, "IMG", "IMG_P00001.TGA", "Targa image data"},
        {"jp2", 6, "IMG", "IMG_P00001.JP2", "JPEG 2000"},
        {"gif", 9, "IMG", "IMG_P00001.JPEG", "JPEG image data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string out = dir.file(std::string("f-") + c.code);
        options.imageOptions->formatIndex = c.formatIndex;
        qv_utf8_copy(options.imageOptions->namePrefix, sizeof options.imageOptions->namePrefix,
                     c.prefix);
        ASSERT_TRUE(convert(c.code, out, {1}));
        EXPECT_TRUE(listener.endOk) << listener.endMessage;
        const testsupport::RunResult kind =
            testsupport::runProgram({"file", "-b", out + "/" + c.fileName});
        EXPECT_NE(kind.out.find(c.fileSays), std::string::npos) << kind.out;
    }
}

TEST_F(PageImageExport, FormatIndexAndQualityRules)
{
    const struct {
        int index;
        const char* extension;
        QVImageFileType type;
    } formats[] = {
        {0, "JPEG", QVImageFileType::JPEG},    {1, "PNG", QVImageFileType::PNG},
        {2, "BMP", QVImageFileType::BMP},      {3, "GIF", QVImageFileType::GIF},
        {4, "TIFF", QVImageFileType::TIFF},    {5, "TGA", QVImageFileType::TGA},
        {6, "JP2", QVImageFileType::JPEG2000}, {9, "JPEG", QVImageFileType::JPEG},
        {-1, "JPEG", QVImageFileType::JPEG},
    };
    for (const auto& f : formats) {
        const char* extension = nullptr;
        EXPECT_EQ(QVImagePDFExporter::FormatForIndex(f.index, &extension), f.type) << f.index;
        EXPECT_STREQ(extension, f.extension);
    }
    const struct {
        float given;
        float used;
    } qualities[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {1.7f, 1.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& q : qualities) {
        EXPECT_EQ(QVImagePDFExporter::WriterQuality(q.given), q.used) << q.given;
    }
    EXPECT_EQ(QVImagePDFExporter::PageImagePath("/a/b", "IMG", 12, "PNG"), "/a/b/IMG_P00012.PNG");
}

TEST_F(PageImageExport, JpegQualityReachesTheFile)
{
    const struct {
        float quality;
        const char* identifySays;
    } cases[] = {{0.0f, "100"}, {-1.0f, "100"}, {1.7f, "100"}, {0.5f, "50"}};
    options.imageOptions->formatIndex = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        const std::string out = dir.file("q" + std::to_string(c.quality));
        options.imageOptions->quality = c.quality;
        ASSERT_TRUE(convert("jpeg", out, {3}));
        const testsupport::RunResult r =
            testsupport::runProgram({"identify", "-format", "%Q %x", out + "/IMG_P00001.JPEG"});
        EXPECT_EQ(r.out, std::string(c.identifySays) + " 72");
    }
}

TEST_F(PageImageExport, ARunThatWroteNoImageFailsWithItsCause)
{
    // A resolution no page can be drawn at fails every page, and the run says why; the same
    // page twice still writes two files.
    const struct {
        int dpi;
        const char* message;
    } cases[] = {
        {0, "No page image could be written. The image resolution must be a positive number of "
            "dots per inch, not 0."},
        {-300, "No page image could be written. The image resolution must be a positive number "
               "of dots per inch, not -300."},
        {2000000000, "No page image could be written. Page 1 is too large to render at 2e+09 dpi."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        options.imageOptions->dpi = c.dpi;
        const std::string out = dir.file("none" + std::to_string(c.dpi));
        ASSERT_TRUE(convert("png", out, {1, 2}));
        EXPECT_FALSE(listener.endOk);
        EXPECT_EQ(listener.endMessage, c.message);
        EXPECT_FALSE(fs::exists(out));
    }

    options.imageOptions->dpi = 36;
    const std::string twice = dir.file("twice");
    ASSERT_TRUE(convert("png", twice, {2, 2, 99}));
    EXPECT_TRUE(listener.endOk) << listener.endMessage;
    EXPECT_EQ(namesIn(twice), (std::vector<std::string>{"IMG_P00001.PNG", "IMG_P00002.PNG"}));
}

// A page the renderer refuses at the resolution fails with the renderer's reason; when no page
// could be written the run's message names the first such page in the order asked (whichever
// worker got there first), its resolution and pixel size.
TEST_F(PageImageExport, PagesTooLargeAtTheResolutionSayWhy)
{
    const PageSpec a3{"0 0 841.89 1190.55", "", 0, "0 0 0 rg 0 0 10 10 re f"};
    pdf = writePdf(dir.file("a3.pdf"), {a3, a3});
    options.imageOptions->dpi = 1200;
    const std::string out = dir.file("a3");
    ASSERT_TRUE(convert("png", out, {2, 1}));
    EXPECT_FALSE(listener.endOk);
    EXPECT_EQ(listener.endMessage, "No page image could be written. Page 2 is too large to render "
                                   "at 1200 dpi (14031 x 19842 pixels).");
    EXPECT_EQ(listener.pagesFailed, 2);
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(PageImageExport, ZipPacksEveryImageIntoOneArchiveAndLeavesNoFolder)
{
    options.imageOptions->zipOutput = 1;
    const std::string out = dir.file("pages");
    ASSERT_TRUE(convert("png", out, {1, 2, 3}));
    EXPECT_TRUE(listener.endOk) << listener.endMessage;
    EXPECT_EQ(written, out + ".zip");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"doc.pdf", "pages.zip"}));
    const testsupport::RunResult test = testsupport::runProgram({"unzip", "-t", out + ".zip"});
    EXPECT_EQ(test.status, 0) << test.out;
    const testsupport::RunResult list = testsupport::runProgram({"unzip", "-Z1", out + ".zip"});
    std::set<std::string> entries;
    for (size_t start = 0, end; (end = list.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        entries.insert(list.out.substr(start, end - start));
    }
    EXPECT_EQ(entries,
              (std::set<std::string>{"IMG_P00001.PNG", "IMG_P00002.PNG", "IMG_P00003.PNG"}));
}

TEST_F(PageImageExport, AnArchiveThatCannotBeWrittenKeepsTheImagesAndFails)
{
    options.imageOptions->zipOutput = 1;
    // The converter chooses NAME.zip for the folder. A name holds at most 255 bytes: this one
    // leaves no room for the archive's temporary name beside it.
    const std::string out = dir.file(std::string(245, 'p'));
    ASSERT_TRUE(convert("png", out, {1, 2}));
    EXPECT_FALSE(listener.endOk);
    EXPECT_NE(
        listener.endMessage.find("could not be packed into " + out + ".zip: File name too long."),
        std::string::npos)
        << listener.endMessage;
    EXPECT_EQ(namesIn(out + ".zip"),
              (std::vector<std::string>{"IMG_P00001.PNG", "IMG_P00002.PNG"}));
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"doc.pdf", out.substr(dir.path().size() + 1) + ".zip"}));
}

// Driven by hand: a folder that was there before the run is never deleted. The archive goes
// beside it and holds the run's own images only; the folder is left as it was.
TEST_F(PageImageExport, ZipBesideAFolderThatWasThereBefore)
{
    options.imageOptions->zipOutput = 1;
    const std::string out = dir.file("existing");
    fs::create_directories(out);
    testsupport::writeFile(out + "/mine.txt", "kept");
    QVAutoReleasePoolScope pool;
    QVImagePDFExporter exporter;
    std::atomic<bool> cancel{false};
    beginByHand(exporter, out, 1, &cancel);
    {
        OpenPage page(pdf, 1);
        ASSERT_TRUE(exporter.convertPDFPage(page.page(), 1, 1, 1, &cancel, false));
    }
    ASSERT_EQ(exporter.convertPDFEnd(nullptr), 0) << exporter.endFailureMessage();
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"mine.txt"}));
    EXPECT_EQ(testsupport::readFile(out + "/mine.txt"), "kept");
    const testsupport::RunResult list = testsupport::runProgram({"unzip", "-Z1", out + ".zip"});
    EXPECT_EQ(list.out, "IMG_P00001.PNG\n");
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"doc.pdf", "existing", "existing.zip"}));
}

// Driven by hand: the pages of a run that is cancelled (or fails) before its end never reach
// the destination; nothing of the run stays, and an earlier output stays as it was.
TEST_F(PageImageExport, ACancelledRunLeavesNothingOfItsOwn)
{
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        const std::string name = earlier ? "earlier" : "fresh";
        const std::string out = dir.file(name);
        if (earlier) {
            fs::create_directories(out);
            testsupport::writeFile(out + "/IMG_P00001.PNG", "earlier run");
        }
        QVAutoReleasePoolScope pool;
        QVImagePDFExporter exporter;
        std::atomic<bool> cancel{false};
        beginByHand(exporter, out, 2, &cancel);
        {
            OpenPage page(pdf, 1);
            ASSERT_TRUE(exporter.convertPDFPage(page.page(), 1, 1, 2, &cancel, false));
        }
        // Written into the run's own folder beside the destination, not into it.
        EXPECT_EQ(fs::exists(out), earlier);
        cancel = true;
        {
            OpenPage page(pdf, 2);
            EXPECT_FALSE(exporter.convertPDFPage(page.page(), 2, 2, 2, &cancel, false));
        }
        EXPECT_NE(exporter.convertPDFEnd(nullptr), 0);
        if (earlier) {
            EXPECT_EQ(namesIn(out), (std::vector<std::string>{"IMG_P00001.PNG"}));
            EXPECT_EQ(testsupport::readFile(out + "/IMG_P00001.PNG"), "earlier run");
        } else {
            EXPECT_FALSE(fs::exists(out));
        }
        std::vector<std::string> left = namesIn(dir.path());
        std::erase(left, "doc.pdf");
        std::erase(left, "earlier");
        EXPECT_TRUE(left.empty()) << *left.begin();
    }
}

// A second run into the folder of a first replaces it whole: no image of the first run stays.
TEST_F(PageImageExport, AnEarlierOutputIsReplacedWhole)
{
    const std::string out = dir.file("out");
    ASSERT_TRUE(convert("png", out, {1, 2, 3}));
    ASSERT_TRUE(listener.endOk) << listener.endMessage;
    ASSERT_EQ(namesIn(out).size(), 3u);
    ASSERT_TRUE(convert("png", out, {4}));
    ASSERT_TRUE(listener.endOk) << listener.endMessage;
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"IMG_P00001.PNG"}));
    // Page 4 draws 40 points of ink.
    const std::string pixels = decodedPixels(out + "/IMG_P00001.PNG", "gray");
    ASSERT_EQ(pixels.size(), size_t(120) * 80);
    EXPECT_EQ(static_cast<unsigned char>(pixels[35]), 0);
    EXPECT_EQ(static_cast<unsigned char>(pixels[45]), 255);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"doc.pdf", "out"}));
}

// A folder that holds anything but page images is not the run's to replace: the run is refused
// before any page and the folder stays as it was.
TEST_F(PageImageExport, AFolderHoldingOtherFilesIsRefused)
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = {{"mine", "notes.txt"}, {"almost", "IMG_P01.PNG"}, {"other", "IMG_P00001.PDF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file(c.name);
        fs::create_directories(out);
        testsupport::writeFile(out + "/" + c.file, "kept");
        ASSERT_TRUE(convert("png", out, {1}));
        EXPECT_FALSE(listener.endOk);
        EXPECT_EQ(listener.endMessage,
                  out + " already exists and is not an earlier page images output.");
        EXPECT_EQ(namesIn(out), (std::vector<std::string>{c.file}));
        EXPECT_EQ(testsupport::readFile(out + "/" + c.file), "kept");
    }
}

TEST_F(PageImageExport, EveryEndedPageCountsForProgress)
{
    ASSERT_TRUE(convert("png", dir.file("out"), {2, 4, 6}));
    ASSERT_TRUE(listener.endOk) << listener.endMessage;
    // Pages ending at once on two workers may both report the later count; it never goes back.
    ASSERT_EQ(listener.progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(listener.progress.begin(), listener.progress.end()));
    EXPECT_GE(listener.progress.front(), 1);
    EXPECT_EQ(listener.progress.back(), 3);
}

TEST_F(PageImageExport, PagesThatAreNotRenderedDoNotWrite)
{
    QVAutoReleasePoolScope pool;
    QVImagePDFExporter exporter;
    std::atomic<bool> cancel{false};
    beginByHand(exporter, dir.file("skip"), 1, nullptr);
    OpenPage page(pdf, 1);
    // Text only: nothing to render, the page still succeeds.
    EXPECT_TRUE(exporter.convertPDFPage(page.page(), 1, 1, 1, &cancel, true));
    EXPECT_FALSE(exporter.convertPDFPage(nullptr, 1, 1, 1, &cancel, false));
    EXPECT_FALSE(fs::exists(dir.file("skip")));
    // Both calls have ended: both count for progress.
    EXPECT_EQ(exporter.getMergePagesCount(), 2);
    EXPECT_TRUE(exporter.mergeDocumentPageTempFileInOrderIfReady());
}

} // namespace
