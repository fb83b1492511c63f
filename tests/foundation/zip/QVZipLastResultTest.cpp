#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "foundation/zip/QVUnzip.h"
#include "foundation/zip/QVZip.h"
#include "tests/foundation/zip/ZipTestSupport.h"

using namespace ziptest;

namespace {

std::string lastWriterMessage()
{
    char text[128];
    FormatZipMessageZ(1, text, sizeof text);
    return text;
}

std::string lastReaderMessage()
{
    char text[128];
    FormatZipMessageU(1, text, sizeof text);
    return text;
}

// Two workers in lock step: the first fails, then the second succeeds, then both read their
// last result. A result shared by all archives would show the second one's success to both.
TEST(QVZipLastResult, EachWriterThreadReadsItsOwnResult)
{
    TempDir dir;
    const std::string good = dir / "good.zip";
    const std::string bad = dir / "missing/bad.zip";
    std::barrier step(2);
    std::string failedSees, succeededSees;
    std::thread failing([&] {
        EXPECT_EQ(CreateZip(bad.c_str(), nullptr), nullptr);
        step.arrive_and_wait(); // failed
        step.arrive_and_wait(); // the other one succeeded
        failedSees = lastWriterMessage();
    });
    std::thread succeeding([&] {
        step.arrive_and_wait();
        HZIP zip = CreateZip(good.c_str(), nullptr);
        EXPECT_NE(zip, nullptr);
        if (zip) {
            char data[] = "payload";
            EXPECT_EQ(ZipAdd(zip, "a.txt", data, sizeof data - 1), kZipOK);
            EXPECT_EQ(CloseZipZ(zip), kZipOK);
        }
        step.arrive_and_wait();
        succeededSees = lastWriterMessage();
    });
    failing.join();
    succeeding.join();
    EXPECT_EQ(failedSees, "Couldn't create/open file");
    EXPECT_EQ(succeededSees, "Success");
}

TEST(QVZipLastResult, EachReaderThreadReadsItsOwnResult)
{
    std::vector<char> archive(4096);
    HZIP writer = CreateZip(archive.data(), static_cast<unsigned>(archive.size()), nullptr);
    ASSERT_NE(writer, nullptr);
    char data[] = "payload";
    ASSERT_EQ(ZipAdd(writer, "a.txt", data, sizeof data - 1), kZipOK);
    void* bytes = nullptr;
    unsigned long length = 0;
    ASSERT_EQ(ZipGetMemory(writer, &bytes, &length), kZipOK);

    TempDir dir;
    const std::string missing = dir / "none.zip";
    std::barrier step(2);
    std::string failedSees, succeededSees;
    std::thread failing([&] {
        EXPECT_EQ(OpenZip(missing.c_str(), nullptr), nullptr);
        step.arrive_and_wait();
        step.arrive_and_wait();
        failedSees = lastReaderMessage();
    });
    std::thread succeeding([&] {
        step.arrive_and_wait();
        HZIP zip = OpenZip(bytes, static_cast<unsigned>(length), nullptr);
        EXPECT_NE(zip, nullptr);
        if (zip) {
            EXPECT_EQ(CloseZipU(zip), kZipOK);
        }
        step.arrive_and_wait();
        succeededSees = lastReaderMessage();
    });
    failing.join();
    succeeding.join();
    EXPECT_EQ(CloseZipZ(writer), kZipOK);
    EXPECT_EQ(failedSees, "Couldn't create/open file");
    EXPECT_EQ(succeededSees, "Success");
}

} // namespace
