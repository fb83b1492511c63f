#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "converter/base/QVHalvernUtilities.h"
#include "converter/base/QVPDFExporter.h"
#include "converter/base/QVPDFOutputWriter.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/converter/ConverterTestSupport.h"

using namespace convtest;

namespace {

TEST(QVPDFOutputWriterTest, KeepsTheLargerWidthAndHeightSeparately)
{
    QVPDFOutputWriter writer;
    writer.updateDocumentPageSize({612, 792});
    writer.updateDocumentPageSize({842, 595});
    EXPECT_EQ(writer.getDocumentPageSize().width, 842);
    EXPECT_EQ(writer.getDocumentPageSize().height, 792);
    writer.updateDocumentPageSize({NAN, 1000});
    EXPECT_EQ(writer.getDocumentPageSize().width, 842);
    EXPECT_EQ(writer.getDocumentPageSize().height, 1000);
}

TEST(QVPDFOutputWriterTest, ConcurrentUpdatesLoseNoSize)
{
    QVPDFOutputWriter writer;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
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
    QVAutoReleasePoolScope pool;
    std::filesystem::create_directories(dir.file("work/sub"));
    writeText(dir.file("work/sub/a.txt"), "hello");
    QVString* folder = new QVString(-1L, dir.file("work").c_str());
    QVString* zip = new QVString(-1L, dir.file("out.zip").c_str());
    QVString* file = new QVString(-1L, dir.file("work/sub/a.txt").c_str());
    QVPDFOutputWriter writer;
    EXPECT_TRUE(writer.CreateZipFolderAtPath(folder, zip));
    EXPECT_GT(std::filesystem::file_size(dir.file("out.zip")), 0u);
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
    writer.cancelFlag = &cancel;
    EXPECT_FALSE(writer.CreateZipFolderAtPath(folder, zip));
    EXPECT_EQ(readAll(dir.file("out.zip")), "earlier");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        entries += entry.path().filename() != "work" ? 1 : 0;
    }
    EXPECT_EQ(entries, 1); // out.zip alone: no temporary archive beside it
    cancel.store(false);
    EXPECT_TRUE(writer.CreateZipFolderAtPath(folder, zip));
    EXPECT_NE(readAll(dir.file("out.zip")), "earlier");
    QVReleaseAndClear(folder);
    QVReleaseAndClear(zip);
}

TEST(QVPDFExporterTest, BeginWithANullDestinationKeepsItNullAndRetainsTheFormat)
{
    QVAutoReleasePoolScope pool;
    QVPDFExporter exporter;
    QVString* format = new QVString(-1L, "xlsx");
    exporter.convertPDFBegin(format, nullptr, 3);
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
    EXPECT_FLOAT_EQ(QVHalvernUtilities::PecentAreaOfIntersectRect(square, {{5, 0}, {5, 10}}), 0.5f);
    EXPECT_EQ(QVHalvernUtilities::PecentAreaOfIntersectRect(square, {{10, 0}, {5, 10}}), 0.0f);
    EXPECT_EQ(QVHalvernUtilities::PecentAreaOfIntersectRect({{0, 0}, {0, 0}}, square), 0.0f);
    EXPECT_FLOAT_EQ(QVHalvernUtilities::WidthOfNoneIntersectRect(square, {{6, 0}, {4, 10}}), 6.0f);
    EXPECT_EQ(QVHalvernUtilities::WidthOfNoneIntersectRect(square, {{20, 20}, {4, 4}}), 0.0f);
}

} // namespace
