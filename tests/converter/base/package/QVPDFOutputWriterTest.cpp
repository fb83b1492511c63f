/*
 * Checks the PDF output writer against real temporary folders, together with small tests of the
 * exporter's begin call and of rectangle overlap arithmetic. The writer is taken through its jobs
 * in turn: keeping the largest page size, packing a folder into an archive, making a hidden work
 * folder, and moving a finished folder to its destination. The file tests share one pattern: set
 * up what stands on disk, make the call, then look at the answer and at what is left in the
 * folder. That last look matters because a failed or cancelled run must leave the earlier output
 * as it was and no temporary file beside it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "converter/base/exporters/QVPDFExporter.h"
#include "converter/base/package/QVPDFOutputWriter.h"
#include "converter/base/parsers/QVHalvernUtilities.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/text/QVString.h"
#include "foundation/zip/QVZip.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/support/FolderNames.h"

using namespace convtest;

namespace {

TEST(QVPDFOutputWriterTest, KeepsTheLargerWidthAndHeightSeparately)
{
    QVPDFOutputWriter writer;
    writer.updateDocumentPageSize({612, 792});
    // A portrait page followed by a landscape one: 612x792 and 842x595 give 842x792, a size that
    // neither page had.
    writer.updateDocumentPageSize({842, 595});
    EXPECT_EQ(writer.getDocumentPageSize().width, 842);
    EXPECT_EQ(writer.getDocumentPageSize().height, 792);
    // A comparison with NaN is false, so the width stays 842, while the valid height of the same
    // call is still taken. One bad side must not throw away the other.
    writer.updateDocumentPageSize({NAN, 1000});
    EXPECT_EQ(writer.getDocumentPageSize().width, 842);
    EXPECT_EQ(writer.getDocumentPageSize().height, 1000);
}

TEST(QVPDFOutputWriterTest, ConcurrentUpdatesLoseNoSize)
{
    QVPDFOutputWriter writer;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run; the writer is shared by reference on purpose.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // The largest values come from thread 3 at i = 499: width 3 * 1000 + 499 = 3499
                // and height 499 * 4 + 3 = 1999. If comparing and storing were not one step, a
                // smaller size from another thread could overwrite them.
                writer.updateDocumentPageSize(
                    {static_cast<float>(t * 1000 + i), static_cast<float>(i * 4 + t)});
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(writer.getDocumentPageSize().width, 3499);
    EXPECT_EQ(writer.getDocumentPageSize().height, 1999);
}

TEST(QVPDFOutputWriterTest, ZipsAFolderAndRefusesAFileOrNull)
{
    TempDir dir;
    // Declared after the folder, so the pool is drained before the folder object is destroyed.
    QVAutoReleasePoolScope pool;
    std::filesystem::create_directories(dir.file("work/sub"));
    writeText(dir.file("work/sub/a.txt"), "hello");
    QVString* folder = new QVString(-1L, dir.file("work").c_str());
    QVString* zip = new QVString(-1L, dir.file("out.zip").c_str());
    QVString* file = new QVString(-1L, dir.file("work/sub/a.txt").c_str());
    QVPDFOutputWriter writer;
    EXPECT_TRUE(writer.CreateZipFolderAtPath(folder, zip));
    EXPECT_GT(std::filesystem::file_size(dir.file("out.zip")), 0u);
    // The source must be a folder. A plain file answers false even though the destination is the
    // one that worked just before.
    EXPECT_FALSE(writer.CreateZipFolderAtPath(file, zip));
    EXPECT_FALSE(writer.CreateZipFolderAtPath(nullptr, zip));
    EXPECT_FALSE(writer.CreateZipFolderAtPath(folder, nullptr));
    QVReleaseAndClear(folder);
    QVReleaseAndClear(zip);
    QVReleaseAndClear(file);
}

TEST(QVPDFOutputWriterTest, ACancelledRunKeepsTheEarlierArchiveAndLeavesNoPart)
{
    TempDir dir;
    QVAutoReleasePoolScope pool;
    std::filesystem::create_directories(dir.file("work"));
    writeText(dir.file("work/a.txt"), "hello");
    writeText(dir.file("out.zip"), "earlier");
    QVString* folder = new QVString(-1L, dir.file("work").c_str());
    QVString* zip = new QVString(-1L, dir.file("out.zip").c_str());
    std::atomic<bool> cancel{true};
    QVPDFOutputWriter writer;
    // The writer holds a pointer to the flag, not its value, so the flag is declared before the
    // writer and outlives it.
    writer.cancelFlag = &cancel;
    EXPECT_FALSE(writer.CreateZipFolderAtPath(folder, zip));
    EXPECT_EQ(readAll(dir.file("out.zip")), "earlier");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // Counts what stands beside the source folder; a temporary archive left by the cancelled
        // run would make it 2.
        entries += entry.path().filename() != "work" ? 1 : 0;
    }
    EXPECT_EQ(entries, 1); // out.zip alone: no temporary archive beside it
    // The flag is read again through the pointer, so the same writer can pack once it is cleared.
    // This also shows that the cancellation, not the input, caused the first refusal.
    cancel.store(false);
    EXPECT_TRUE(writer.CreateZipFolderAtPath(folder, zip));
    EXPECT_NE(readAll(dir.file("out.zip")), "earlier");
    QVReleaseAndClear(folder);
    QVReleaseAndClear(zip);
}

// The archive written through the replacing file is the zip writer's own, byte for byte.
TEST(QVPDFOutputWriterTest, TheArchiveIsTheOneTheZipWriterWritesToAPath)
{
    TempDir dir;
    QVAutoReleasePoolScope pool;
    std::filesystem::create_directories(dir.file("work/xl/worksheets"));
    writeText(dir.file("work/[Content_Types].xml"), "<Types/>");
    // A part two folders down with 5000 repeated bytes, next to a tiny one at the top, so that
    // nested names and longer data are compared too.
    writeText(dir.file("work/xl/worksheets/sheet1.xml"), std::string(5000, 's'));
    QVString* folder = new QVString(-1L, dir.file("work").c_str());
    QVString* zip = new QVString(-1L, dir.file("out.xlsx").c_str());
    QVPDFOutputWriter writer;
    ASSERT_TRUE(writer.CreateZipFolderAtPath(folder, zip));
    // The zip function answers 0 on success, unlike the writer's true. Both archives are made from
    // the same unchanged folder, so a difference can only come from the way they are written.
    ASSERT_EQ(qv_zip_folder(dir.file("work").c_str(), dir.file("direct.zip").c_str()), 0);
    EXPECT_EQ(readAll(dir.file("out.xlsx")), readAll(dir.file("direct.zip")));
    QVReleaseAndClear(folder);
    QVReleaseAndClear(zip);
}

// A folder is replaced only by its own archive; any other folder in the archive's way stays.
TEST(QVPDFOutputWriterTest, OnlyTheFolderPackedTakesItsArchivesPlace)
{
    TempDir dir;
    QVAutoReleasePoolScope pool;
    // The source folder already bears the archive's name, so one path serves below as both source
    // and destination.
    std::filesystem::create_directories(dir.file("pages.zip"));
    writeText(dir.file("pages.zip/IMG_P00001.PNG"), "page");
    std::filesystem::create_directories(dir.file("outside"));
    writeText(dir.file("outside/precious"), "precious");
    // A link out of the folder being packed: when that folder gives way to its archive, the link
    // may go but what it points to must stay.
    std::filesystem::create_symlink(dir.file("outside"), dir.file("pages.zip/link"));
    std::filesystem::create_directories(dir.file("other/in-the-way.zip/keep"));
    QVString* folder = new QVString(-1L, dir.file("pages.zip").c_str());
    QVString* inTheWay = new QVString(-1L, dir.file("other/in-the-way.zip").c_str());
    QVPDFOutputWriter writer;
    std::string reason;
    // The destination is a folder other than the one being packed, so the call fails with the
    // system's text for that error and the nested folder stays.
    EXPECT_FALSE(writer.CreateZipFolderAtPath(folder, inTheWay, &reason));
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("other/in-the-way.zip/keep")));
    EXPECT_EQ(testsupport::namesIn(dir.file("other")).size(), 1u);

    // Source and destination are the same path: the folder is packed first and its archive then
    // stands in its place.
    ASSERT_TRUE(writer.CreateZipFolderAtPath(folder, folder, &reason)) << reason;
    const std::string archive = readAll(dir.file("pages.zip"));
    // Zip data begins with the letters PK, and entry names are stored uncompressed, so the page's
    // name can be found in the raw bytes.
    EXPECT_EQ(archive.substr(0, 2), "PK");
    EXPECT_NE(archive.find("IMG_P00001.PNG"), std::string::npos);
    EXPECT_EQ(readAll(dir.file("outside/precious")), "precious");
    EXPECT_EQ(testsupport::namesIn(dir.path()),
              (std::vector<std::string>{"other", "outside", "pages.zip"}));
    QVReleaseAndClear(folder);
    QVReleaseAndClear(inTheWay);
}

bool isNoted(const std::string& path)
{
    // Kept in a local copy so that begin and end belong to the same vector.
    const std::vector<std::string> paths = QVPDFUnfinishedPaths::Paths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// One naming for every work folder: hidden beside the output, a free name, private, and on the
// list a signal-ending program removes until its maker forgets it.
TEST(QVPDFOutputWriterTest, AWorkFolderIsHiddenBesideTheOutputAndNotedUntilForgotten)
{
    TempDir dir;
    const std::string name(200, 'n');
    struct Case {
        std::string destination;
        std::string expected;
    } cases[] = {
        {dir.file("pages"), dir.file(".pages")},
        {dir.file("pages/"), ""},
        // The second run of one destination takes the next free name.
        {dir.file("pages"), dir.file(".pages-2")},
        {dir.file(name), dir.file("." + name.substr(0, QVPDFOutputWriter::kWorkFolderNameBytes))},
    };
    // The order of the cases matters: the first folder still stands when the third case asks for
    // the same destination, which is why that one gets the suffix -2.
    for (const Case& c : cases) {
        int error = 0;
        const std::string folder = QVPDFOutputWriter::MakeWorkFolder(c.destination, &error);
        EXPECT_EQ(folder, c.expected) << c.destination;
        if (c.expected.empty()) {
            // A destination ending in a slash has no last name to build the hidden one from, so no
            // folder is made and the error is EINVAL.
            EXPECT_EQ(error, EINVAL) << c.destination;
            continue;
        }
        struct stat st;
        ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
        EXPECT_TRUE(isNoted(folder)) << folder;
    }
    // The list is reached through static calls and outlives this test, so the paths are taken off
    // it here.
    for (const Case& c : cases) {
        QVPDFUnfinishedPaths::Forget(c.expected);
    }
}

// A folder output put in place: the earlier output goes only once the new one stands; a
// failure at any step leaves the earlier one as it was.
TEST(QVPDFOutputWriterTest, AFinishedFolderReplacesOnlyAnEarlierOutputAndOnlyWhenItStands)
{
    // The wording fields end up in the messages expected below: earlier in "is not an earlier CSV
    // output", contents in "The CSV files could not be moved".
    QVPDFOutputWriter::FolderOutput csv;
    csv.kind = "CSV";
    csv.earlier = "CSV output";
    csv.contents = "CSV files";
    // Decides whether a folder counts as an earlier output: "Sheet 2.csv" passes, while a single
    // "notes.txt" makes the whole folder someone else's. The plus sign turns the lambda into a
    // plain function pointer.
    csv.isOutputName = +[](const std::string& name) { return name.rfind("Sheet ", 0) == 0; };
    // 250 bytes still fit the usual limit of 255 for one name, but the longer hidden name made
    // from it does not.
    const std::string longName(250, 'o');
    // What stands at the destination first: nothing, a file, or a folder holding "Sheet 1.csv"
    // and the file named extra (when there is one).
    enum There { Nothing, AFile, AFolder };
    struct Case {
        const char* name;
        std::string destination; // below the test's folder
        There there;
        const char* extra;
        bool workFolderMissing;
        std::string message; // "@" stands for the destination; empty: placed
    } cases[] = {
        {"nothing there", "out", Nothing, nullptr, false, ""},
        {"an earlier output", "out", AFolder, "Sheet 2.csv", false, ""},
        {"someone else's folder", "out", AFolder, "notes.txt", false,
         "@ already exists and is not an earlier CSV output."},
        {"a file", "out", AFile, nullptr, false,
         "@ already exists and is not an earlier CSV output."},
        {"the new folder cannot move in", "out", AFolder, nullptr, true,
         "The CSV files could not be moved to @: No such file or directory."},
        // No room for the hidden name the earlier output is moved aside to.
        {"the earlier output cannot be set aside", longName, AFolder, nullptr, false,
         "The earlier CSV output at @ could not be replaced: File name too long."},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the listings below show what this case alone left behind.
        TempDir dir;
        const std::string out = dir.file(c.destination);
        const std::string work = dir.file(".work");
        // Without the work folder, moving it fails after the earlier output was judged
        // replaceable, which tests that the earlier one is put back or kept.
        if (!c.workFolderMissing) {
            ASSERT_EQ(mkdir(work.c_str(), 0700), 0) << c.name;
            writeText(work + "/Sheet 1.csv", "new 1");
        }
        if (c.there == AFile) {
            writeText(out, "a file");
        } else if (c.there == AFolder) {
            ASSERT_EQ(mkdir(out.c_str(), 0755), 0) << c.name;
            writeText(out + "/Sheet 1.csv", "old 1");
            if (c.extra != nullptr) {
                writeText(out + "/" + c.extra, "old");
            }
        }
        // What stands at the destination: a folder's names, or none for a file or nothing.
        const auto namesAtDestination = [&out] {
            return std::filesystem::is_directory(out) ? testsupport::namesIn(out)
                                                      : std::vector<std::string>{};
        };
        const std::vector<std::string> earlier = namesAtDestination();
        // A marker value: success must not write to the message.
        std::string message = "untouched";
        const bool placed = QVPDFOutputWriter::PlaceFolder(work, out, csv, &message);
        if (c.message.empty()) {
            EXPECT_TRUE(placed) << c.name << ": " << message;
            EXPECT_EQ(message, "untouched") << c.name;
            // The folder is replaced, not merged: "Sheet 2.csv" from the earlier output is gone.
            EXPECT_EQ(testsupport::namesIn(out), std::vector<std::string>{"Sheet 1.csv"}) << c.name;
            EXPECT_EQ(readAll(out + "/Sheet 1.csv"), "new 1") << c.name;
            struct stat st;
            ASSERT_EQ(lstat(out.c_str(), &st), 0) << c.name;
            // The work folder was made with 0700 but the placed one has 0755, also when nothing
            // stood there before, so the mode is not simply taken over from an earlier folder.
            EXPECT_EQ(st.st_mode & 0777, 0755u) << c.name;
            // Neither the work folder nor an earlier output moved aside may remain.
            EXPECT_EQ(testsupport::namesIn(dir.path()), std::vector<std::string>{c.destination})
                << c.name;
            continue;
        }
        EXPECT_FALSE(placed) << c.name;
        std::string expected = c.message;
        expected.replace(expected.find('@'), 1, out);
        EXPECT_EQ(message, expected) << c.name;
        // Whatever was there stays, and nothing else is left beside it.
        EXPECT_EQ(namesAtDestination(), earlier) << c.name;
        // In the failing cases an empty listing means that a file stood there, since none of them
        // starts with nothing at the destination.
        EXPECT_EQ(earlier.empty() ? readAll(out) : readAll(out + "/Sheet 1.csv"),
                  earlier.empty() ? "a file" : "old 1")
            << c.name;
        std::vector<std::string> beside = {c.destination};
        if (!c.workFolderMissing) {
            // Placing does not remove the work folder on failure. It goes to the front because the
            // listing is compared in sorted order and a dot comes before the letter o.
            beside.insert(beside.begin(), ".work");
        }
        EXPECT_EQ(testsupport::namesIn(dir.path()), beside) << c.name;
    }
}

TEST(QVPDFExporterTest, BeginWithANullDestinationKeepsItNullAndRetainsTheFormat)
{
    QVAutoReleasePoolScope pool;
    QVPDFExporter exporter;
    QVString* format = new QVString(-1L, "xlsx");
    exporter.convertPDFBegin(format, nullptr, 3);
    // Gives up the test's own reference; the reads below work only if the exporter retained the
    // string.
    format->release();
    ASSERT_NE(exporter.outputFormat, nullptr);
    EXPECT_STREQ(exporter.outputFormat->UTF8String(), "xlsx");
    EXPECT_EQ(exporter.destPath, nullptr);
    EXPECT_EQ(exporter.convertPDFEnd(nullptr), 0);
    EXPECT_FALSE(exporter.convertPDFPage(nullptr, 1, 1, 1, nullptr, false));
}

TEST(QVHalvernUtilitiesTest, OverlapFractionAndUncoveredWidth)
{
    const QVRect square = {{0, 0}, {10, 10}};
    // The share is taken of the first rectangle: the overlap of 5 x 10 = 50 over its area of 100
    // gives 0.5, although the second one is wholly covered.
    EXPECT_FLOAT_EQ(QVHalvernUtilities::PecentAreaOfIntersectRect(square, {{5, 0}, {5, 10}}), 0.5f);
    // Rectangles that merely touch at x = 10 share an edge but no area.
    EXPECT_EQ(QVHalvernUtilities::PecentAreaOfIntersectRect(square, {{10, 0}, {5, 10}}), 0.0f);
    // A first rectangle without area answers 0 instead of dividing by zero.
    EXPECT_EQ(QVHalvernUtilities::PecentAreaOfIntersectRect({{0, 0}, {0, 0}}, square), 0.0f);
    // The square is 10 wide and the other covers x from 6 to 10, which leaves 6 uncovered.
    EXPECT_FLOAT_EQ(QVHalvernUtilities::WidthOfNoneIntersectRect(square, {{6, 0}, {4, 10}}), 6.0f);
    // Without any overlap the answer is 0, not the full width of 10, so a caller can't read 0 as
    // fully covered.
    EXPECT_EQ(QVHalvernUtilities::WidthOfNoneIntersectRect(square, {{20, 20}, {4, 4}}), 0.0f);
}

} // namespace
