// The elements output through the engine's wrapper: the file of each image a page draws, its
// pixels and alpha, names made safe, files and pixels against pdfimages -all, images left out
// and named, a page requested twice, progress, the zip archive, an earlier output replaced
// whole, and nothing left in the temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "converter/base/options/QVPDFOptions.h"
#include "converter/elements/QVElementImageExtractor.h"
#include "converter/elements/QVElementPDFExporter.h"
#include "facade/QVPDF2AllConverterWrapper.h"
#include "foundation/images/QVAggImage.h"
#include "foundation/text/QVString.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

using testsupport::namesIn;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::ScopedEnvironment;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

const std::string kFixtures = std::string(VC_FIXTURES_DIR) + "/elements/";
const std::string kFixture = kFixtures + "images.pdf";

struct Outcome {
    bool ok = false;
    std::string message;
    int failedPages = 0;
    std::vector<std::string> pageMessages; // the non-empty ones, in order
    std::vector<long> progress;            // the pages counted in each page event, in order
};

// Converts the pages of pdf into destination, on the calling thread, and waits for the end.
Outcome convert(const std::vector<int>& pages, const std::string& destination, int zip = 0,
                float quality = 1.0f, const std::string& pdf = kFixture)
{
    QVMainQueue queue;
    QVPDFOptions options;
    options.threadCount = 2;
    options.elementOptions->quality = quality;
    options.elementOptions->zipOutput = zip;
    Outcome run;
    bool done = false;
    QVPDF2AllConverterWrapper wrapper(&queue);
    wrapper.convertPDFAtPath(
        pdf, std::nullopt, pages, "elements", destination, &options, true, nullptr,
        [&](long merged, long, bool ok, const std::string& message) {
            run.failedPages += ok ? 0 : 1;
            run.progress.push_back(merged);
            if (!message.empty()) {
                run.pageMessages.push_back(message);
            }
        },
        nullptr,
        [&](bool ok, const std::string& message) {
            done = true;
            run.ok = ok;
            run.message = message;
        });
    EXPECT_TRUE(queue.runUntil([&] { return done; }, std::chrono::seconds(60)));
    return run;
}

// An image file's pixels as R, G, B, A.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[size_t((y * width + x) * 4)]; }
};

Pixels load(const std::string& path)
{
    Pixels p;
    agg::rendering_buffer buffer;
    if (!agg_load_image_rgba32(path.c_str(), buffer, 0)) {
        ADD_FAILURE() << "cannot load " << path;
        return p;
    }
    p.width = int(buffer.width());
    p.height = int(buffer.height());
    for (int y = 0; y < p.height; ++y) {
        p.rgba.insert(p.rgba.end(), buffer.row_ptr(y), buffer.row_ptr(y) + p.width * 4);
    }
    free(buffer.buf());
    return p;
}

std::string rgbaText(const unsigned char* px)
{
    return std::to_string(px[0]) + "," + std::to_string(px[1]) + "," + std::to_string(px[2]) + "," +
           std::to_string(px[3]);
}

std::string signature(const std::string& path, size_t bytes)
{
    return readFile(path).substr(0, bytes);
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// An image file's pixels at 8 bits a sample; JPEG 2000 through opj_decompress (16-bit samples
// keep their high byte, as the loader strips them).
Pixels loadAny(const std::string& path, const std::string& scratch)
{
    if (!endsWith(path, ".jp2")) {
        return load(path);
    }
    const std::string png = scratch + "/" + path.substr(path.rfind('/') + 1) + ".png";
    const auto decoded = runProgram({"opj_decompress", "-i", path, "-o", png});
    EXPECT_EQ(decoded.status, 0) << decoded.out << decoded.err;
    return load(png);
}

} // namespace

TEST(QVElementPDFExporter, EveryPageImageBecomesAFileWithItsPixels)
{
    TempFolder dir;
    const std::string tmp = dir / "tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());
    const std::string out = dir / "elements";
    const Outcome run = convert({1, 2, 3, 4, 5, 6, 7, 8}, out);
    ASSERT_TRUE(run.ok) << run.message;
    // Page 8 draws Huge, which no memory holds: left out, and the page says so.
    EXPECT_EQ(run.failedPages, 1);
    EXPECT_EQ(run.pageMessages,
              (std::vector<std::string>{"The image Huge on page 8 could not be decoded or written "
                                        "and was left out."}));
    // Every ended page counts; pages ending at once may report the same count, never less.
    ASSERT_EQ(run.progress.size(), 8u);
    EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
    EXPECT_EQ(run.progress.back(), 8);
    EXPECT_TRUE(namesIn(tmp).empty()) << "the run's private folder is gone";

    // Page 4 lists Icc but draws nothing with it: the page cannot use its colour space (an
    // ICCBased stream without N), as pdfimages cannot.
    const std::vector<std::string> expected = {
        "2-Key-Masked.png", "3-Im1.jpeg",         "3-Im2.png",  "4-Bit.png",    "4-Idx.png",
        "4-Sep.png",        "5-Im7-Masked.png",   "6-Im_1.png", "6-Im_1_2.png", "6-__.png",
        "7-Inh.png",        "8-Key16-Masked.png", "8-Short.png"};
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(namesIn(out), sorted);

    // Content matches the extension.
    EXPECT_EQ(signature(out + "/3-Im1.jpeg", 3), "\xFF\xD8\xFF");
    EXPECT_EQ(signature(out + "/3-Im2.png", 4), "\x89PNG");

    struct Case {
        const char* file;
        int width, height;
        int x, y;
        const char* rgba;
    };
    const Case cases[] = {
        {"2-Key-Masked.png", 8, 6, 0, 0, "0,0,0,0"},        // keyed out
        {"2-Key-Masked.png", 8, 6, 7, 1, "180,30,200,255"}, // kept
        {"3-Im2.png", 8, 6, 5, 2, "140,60,200,255"},
        {"4-Idx.png", 4, 2, 0, 0, "255,0,0,255"},
        {"4-Idx.png", 4, 2, 2, 0, "0,0,255,255"},
        {"4-Idx.png", 4, 2, 0, 1, "255,255,255,255"},
        {"4-Sep.png", 2, 1, 0, 0, "255,255,255,255"}, // no tint: white
        {"4-Sep.png", 2, 1, 1, 0, "255,0,0,255"},     // full tint: red
        {"4-Bit.png", 8, 1, 0, 0, "0,0,0,255"},       // Decode [1 0]: set bits are black
        {"4-Bit.png", 8, 1, 7, 0, "255,255,255,255"},
        {"5-Im7-Masked.png", 8, 6, 5, 2, "140,60,200,160"}, // the soft mask as alpha
        {"5-Im7-Masked.png", 8, 6, 0, 0, "0,0,0,0"},
        {"6-Im_1.png", 2, 2, 0, 0, "60,60,60,255"},
        {"6-Im_1_2.png", 2, 2, 0, 0, "120,120,120,255"},
        {"6-__.png", 2, 2, 0, 0, "180,180,180,255"},
        {"7-Inh.png", 2, 1, 1, 0, "0,255,0,255"},        // palette named in the page tree
        {"8-Key16-Masked.png", 2, 1, 0, 0, "1,0,0,0"},   // 300 lies in 256..511
        {"8-Key16-Masked.png", 2, 1, 1, 0, "2,0,0,255"}, // 600 does not
        {"8-Short.png", 4, 1, 3, 0, "0,255,0,255"},      // past the short palette: its last colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        const Pixels p = load(out + "/" + c.file);
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        EXPECT_EQ(rgbaText(p.at(c.x, c.y)), c.rgba);
    }
}

TEST(QVElementPDFExporter, SizesAndPixelsAgreeWithPdfimages)
{
    TempFolder dir;
    const std::string out = dir / "elements";
    ASSERT_TRUE(convert({2, 3, 5, 6}, out).ok);
    const auto extracted =
        runProgram({"pdfimages", "-png", "-f", "2", "-l", "6", kFixture, dir / "ref"});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    // pdfimages numbers images in drawing order; a soft mask follows its image.
    struct Pair {
        const char* ours;
        const char* theirs;
        double meanLimit; // 0: every R, G, B sample equal
    };
    const Pair pairs[] = {
        {"2-Key-Masked.png", "ref-000.png", 0}, {"3-Im1.jpeg", "ref-001.png", 3},
        {"3-Im2.png", "ref-002.png", 0},        {"5-Im7-Masked.png", "ref-006.png", 0},
        {"6-Im_1.png", "ref-008.png", 0},       {"6-Im_1_2.png", "ref-009.png", 0},
        {"6-__.png", "ref-010.png", 0},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.ours);
        const Pixels ours = load(out + "/" + pair.ours);
        const Pixels theirs = load(dir / pair.theirs);
        ASSERT_EQ(ours.width, theirs.width);
        ASSERT_EQ(ours.height, theirs.height);
        double sum = 0;
        int differing = 0;
        for (int y = 0; y < ours.height; ++y) {
            for (int x = 0; x < ours.width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(ours.at(x, y)[c] - theirs.at(x, y)[c]);
                    sum += d;
                    differing += d != 0;
                }
            }
        }
        if (pair.meanLimit == 0) {
            EXPECT_EQ(differing, 0);
        } else {
            EXPECT_LT(sum / (ours.width * ours.height * 3), pair.meanLimit);
        }
    }
    // The soft mask itself, as pdfimages writes it, is our alpha.
    const Pixels masked = load(out + "/5-Im7-Masked.png");
    const Pixels mask = load(dir / "ref-007.png");
    ASSERT_EQ(mask.width, masked.width);
    for (int x = 0; x < mask.width; ++x) {
        EXPECT_EQ(masked.at(x, 3)[3], mask.at(x, 3)[0]) << x;
    }
}

TEST(QVElementPDFExporter, APageWithoutImagesLeavesAnEmptyFolder)
{
    TempFolder dir;
    const std::string out = dir / "elements";
    const Outcome run = convert({1}, out);
    ASSERT_TRUE(run.ok) << run.message;
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(namesIn(out).empty());
}

TEST(QVElementPDFExporter, TheSamePageTwiceFailsTheSecondTimeOnly)
{
    TempFolder dir;
    const std::string out = dir / "elements";
    const Outcome run = convert({3, 3}, out);
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(run.failedPages, 1);
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"3-Im1.jpeg", "3-Im2.png"}));
}

TEST(QVElementPDFExporter, ZipPacksEveryImageIntoOneArchive)
{
    TempFolder dir;
    const std::string out = dir / "elements";
    const Outcome run = convert({3, 5}, out, 1);
    ASSERT_TRUE(run.ok) << run.message;
    // The converter gives a zipped output the destination with ".zip" appended.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"elements.zip"}));
    const auto test = runProgram({"unzip", "-t", out + ".zip"});
    EXPECT_EQ(test.status, 0) << test.out << test.err;
    const auto list = runProgram({"unzip", "-Z1", out + ".zip"});
    for (const char* name : {"3-Im1.jpeg", "3-Im2.png", "5-Im7-Masked.png"}) {
        EXPECT_NE(list.out.find(name), std::string::npos) << name << " in " << list.out;
    }
}

TEST(QVElementPDFExporter, AnArchiveThatCannotBeWrittenKeepsTheImagesAndFails)
{
    TempFolder dir;
    // The folder (NAME.zip) leaves no room for the archive's temporary name beside it: a name
    // holds at most 255 bytes.
    const std::string out = dir / std::string(245, 'e');
    const Outcome run = convert({3}, out, 1);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.message,
              "The elements could not be packed into " + out + ".zip: File name too long.");
    EXPECT_EQ(namesIn(out + ".zip"), (std::vector<std::string>{"3-Im1.jpeg", "3-Im2.png"}));
}

TEST(QVElementImageExtractor, NamesFollowThePageTheNameAndTheData)
{
    struct Case {
        const char* name;
        QVElementDataFormat format;
        bool masked;
        const char* expected;
    };
    std::set<std::string> taken;
    const Case cases[] = {
        {"Im1", QVElementDataFormat::JPEG, false, "3-Im1.jpeg"},
        {"Im2", QVElementDataFormat::Raw, false, "3-Im2.png"},
        {"Im3", QVElementDataFormat::JPEG2000, false, "3-Im3.jp2"},
        {"Im4", QVElementDataFormat::JPEG, true, "3-Im4-Masked.png"},
        {"../../x", QVElementDataFormat::Raw, false, "3-.._.._x.png"},
        {"a/b", QVElementDataFormat::Raw, false, "3-a_b.png"},
        {"a_b", QVElementDataFormat::Raw, false, "3-a_b_2.png"},
        {"a b", QVElementDataFormat::Raw, false, "3-a_b_3.png"},
        {"..", QVElementDataFormat::Raw, false, "3-__.png"},
        {"", QVElementDataFormat::Raw, false, "3-Im.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVElementImageExtractor::FileName(3, c.name, c.format, c.masked, taken),
                  c.expected);
    }
}

TEST(QVElementPDFExporter, MovingNeverReplacesAFile)
{
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir / "a", "new"));
    ASSERT_TRUE(writeFile(dir / "b", "old"));
    EXPECT_FALSE(QVElementPDFExporter::MoveWithoutReplacing(dir / "a", dir / "b"));
    EXPECT_EQ(readFile(dir / "b"), "old");
    EXPECT_EQ(readFile(dir / "a"), "new");
    EXPECT_TRUE(QVElementPDFExporter::MoveWithoutReplacing(dir / "a", dir / "c"));
    EXPECT_EQ(readFile(dir / "c"), "new");
}

TEST(QVElementPDFExporter, ACancelledRunLeavesNeitherOutputNorWorkFolder)
{
    TempFolder dir;
    const std::string tmp = dir / "tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    ScopedEnvironment tmpdir("TMPDIR", tmp.c_str());
    QVPDFOptions options;
    QVElementPDFExporter exporter;
    exporter.options = &options;
    std::atomic<bool> cancel{false};
    exporter.cancelFlag = &cancel;
    QVString* format = new QVString("%s", "elements");
    QVString* destination = new QVString("%s", (dir / "out").c_str());
    exporter.convertPDFBegin(format, destination, 1);
    format->release();
    destination->release();
    const std::string work = exporter.workFolder();
    ASSERT_FALSE(work.empty());
    struct stat st;
    ASSERT_EQ(stat(work.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(work.compare(0, tmp.size(), tmp), 0);

    cancel = true;
    EXPECT_FALSE(exporter.convertPDFPage(nullptr, 1, 1, 1, &cancel, false));
    EXPECT_NE(exporter.convertPDFEnd(nullptr), 0);
    EXPECT_TRUE(namesIn(tmp).empty());
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"tmp"}));
}

// Every image a page draws is one file, as often as it is drawn and from wherever it is drawn,
// and nothing else is: the files are those of pdfimages -all, one for one in drawing order, with
// the same pixels. JPEG data is written as its own bytes, as pdfimages writes it.
TEST(QVElementPDFExporter, TheImagesAPageDrawsAreThoseOfPdfimages)
{
    const struct {
        const char* fixture;
        std::vector<std::string> files; // in drawing order
    } cases[] = {
        // 16-bit samples under /BitsPerComponent 8: read at their own depth.
        {"jpx-rgb16", {"1-Im0.jp2"}},
        {"form-image", {"1-Depth1_Fm0_Im0.png"}},
        {"listed-not-drawn", {"1-Im0.png"}},
        {"key-twice", {"1-Im0.png"}},
        {"dct", {"1-Im0.jpeg"}},
        // Not read by the engine's decoder, and kept whole all the same.
        {"dct-arithmetic", {"1-Im0.jpeg"}},
        {"drawn-twice", {"1-Im0.png", "1-Im0_2.png", "1-Inline.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempFolder dir;
        const std::string pdf = kFixtures + c.fixture + ".pdf";
        const std::string out = dir / "elements";
        const Outcome run = convert({1}, out, 0, 1.0f, pdf);
        ASSERT_TRUE(run.ok) << run.message;
        EXPECT_EQ(run.failedPages, 0);
        EXPECT_TRUE(run.pageMessages.empty());
        std::vector<std::string> sorted = c.files;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(namesIn(out), sorted);

        const std::string ref = dir / "ref";
        ASSERT_EQ(mkdir(ref.c_str(), 0700), 0);
        const auto extracted = runProgram({"pdfimages", "-all", pdf, ref + "/x"});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        const std::vector<std::string> theirs = namesIn(ref);
        ASSERT_EQ(theirs.size(), c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i) {
            SCOPED_TRACE(c.files[i] + " against " + theirs[i]);
            const std::string ourPath = out + "/" + c.files[i];
            const std::string theirPath = ref + "/" + theirs[i];
            if (endsWith(theirs[i], ".jpg")) {
                EXPECT_TRUE(readFile(ourPath) == readFile(theirPath));
            }
            const Pixels ours = loadAny(ourPath, dir.path());
            const Pixels expected = loadAny(theirPath, dir.path());
            ASSERT_EQ(ours.width, expected.width);
            ASSERT_EQ(ours.height, expected.height);
            ASSERT_GT(ours.width, 0);
            int differing = 0;
            for (int y = 0; y < ours.height; ++y) {
                for (int x = 0; x < ours.width; ++x) {
                    differing += std::memcmp(ours.at(x, y), expected.at(x, y), 3) != 0;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

// An image that must be decoded and cannot be (an arithmetic-coded JPEG under a Decode array)
// gives no file at all, never a black one; the page keeps its other images, fails and names the
// image in its page event.
TEST(QVElementPDFExporter, AnImageThatDoesNotDecodeIsLeftOutAndNamed)
{
    TempFolder dir;
    const std::string out = dir / "elements";
    const Outcome run = convert({1}, out, 0, 1.0f, kFixtures + "dct-arithmetic-decode.pdf");
    ASSERT_TRUE(run.ok) << run.message;
    EXPECT_EQ(run.failedPages, 1);
    EXPECT_EQ(run.pageMessages,
              (std::vector<std::string>{
                  "The image Im0 on page 1 could not be decoded or written and was left out."}));
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"1-Im1.png"}));
}

// A second run into the folder of a first replaces it whole: no image of the first run stays.
TEST(QVElementPDFExporter, AnEarlierOutputIsReplacedWhole)
{
    TempFolder dir;
    const std::string out = dir / "elements";
    ASSERT_TRUE(convert({3, 5}, out).ok);
    ASSERT_EQ(namesIn(out),
              (std::vector<std::string>{"3-Im1.jpeg", "3-Im2.png", "5-Im7-Masked.png"}));
    // Named with a slash at its end, as a folder may be.
    const Outcome second = convert({2}, out + "/");
    ASSERT_TRUE(second.ok) << second.message;
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"2-Key-Masked.png"}));
    // A page without images leaves the folder empty, not the earlier images in it.
    ASSERT_TRUE(convert({1}, out).ok);
    EXPECT_TRUE(namesIn(out).empty());
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"elements"}));
}

// A folder that holds anything but extracted images is not the run's to replace: the run is
// refused before any page and the folder stays as it was.
TEST(QVElementPDFExporter, AFolderHoldingOtherFilesIsRefused)
{
    for (const char* file : {"notes.txt", "Im1.png", "3-Im1.gif", "3-Im 1.png"}) {
        SCOPED_TRACE(file);
        TempFolder dir;
        const std::string out = dir / "elements";
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        ASSERT_TRUE(writeFile(out + "/" + file, "kept"));
        const Outcome run = convert({3}, out);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.message, out + " already exists and is not an earlier elements output.");
        EXPECT_EQ(namesIn(out), (std::vector<std::string>{file}));
        EXPECT_EQ(readFile(out + "/" + file), "kept");
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"elements"}));
    }
}

TEST(QVElementImageExtractor, EarlierFilesAreKnownByTheirNames)
{
    std::set<std::string> taken;
    for (const char* name : {"Im1", "a/b", "..", "", "Depth1_Fm0_Im1", "\xC3\xA9t\xC3\xA9"}) {
        for (QVElementDataFormat format :
             {QVElementDataFormat::Raw, QVElementDataFormat::JPEG, QVElementDataFormat::JPEG2000}) {
            for (bool masked : {false, true}) {
                const std::string file =
                    QVElementImageExtractor::FileName(12, name, format, masked, taken);
                EXPECT_TRUE(QVElementImageExtractor::IsFileName(file)) << file;
            }
        }
    }
    for (const char* other : {"Im1.png", "-Im1.png", "3-.png", "3-Im1.gif", "3-Im 1.png",
                              "x3-Im1.png", "3-Im1.png.txt", "3-Im1"}) {
        EXPECT_FALSE(QVElementImageExtractor::IsFileName(other)) << other;
    }
}

// The hostile pair through the real program: a second file's images into the folder of the
// first leave the second file's image alone there, as its own bytes. Progress and the page's
// message reach the user.
TEST(QVElementPDFExporter, TheCommandLineReplacesAnEarlierRun)
{
    const std::string cli = std::string(VC_BIN_DIR) + "/vellumcore-cli";
    const std::string hostile = std::string(VC_FIXTURES_DIR) + "/hostile/";
    TempFolder dir;
    const std::string out = dir / "els";
    for (const char* pdf : {"elements-stale-A.pdf", "elements-stale-B.pdf"}) {
        const auto run =
            runProgram({cli, "convert", hostile + pdf, "--format", "elements", "--out", out});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("1/1 pages\n"), std::string::npos) << run.err;
    }
    ASSERT_EQ(namesIn(out), (std::vector<std::string>{"1-Im0.jpeg"}));
    const std::string ref = dir / "ref";
    ASSERT_EQ(mkdir(ref.c_str(), 0700), 0);
    ASSERT_EQ(
        runProgram({"pdfimages", "-all", hostile + "elements-stale-B.pdf", ref + "/b"}).status, 0);
    EXPECT_TRUE(readFile(out + "/1-Im0.jpeg") == readFile(ref + "/b-000.jpg"));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"els", "ref"}));

    // An image left out is named where the user reads the progress.
    const auto leftOut = runProgram({cli, "convert", kFixtures + "dct-arithmetic-decode.pdf",
                                     "--format", "elements", "--out", dir / "left"});
    ASSERT_EQ(leftOut.status, 0) << leftOut.err;
    EXPECT_NE(leftOut.err.find("1/1 pages (a page failed)\nThe image Im0 on page 1 could not be "
                               "decoded or written and was left out.\n"),
              std::string::npos)
        << leftOut.err;
}
