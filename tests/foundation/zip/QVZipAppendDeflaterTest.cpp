#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/zip/QVZip.h"
#include "foundation/zip/QVZipAppendDeflater.h"
#include "tests/foundation/zip/ZipTestSupport.h"

namespace {

using namespace ziptest;

constexpr uint64_t kNoCap = 64u << 20;

// Text like a shared-strings part: repetitive markup with varying words, so that deflate finds
// long and short matches across chunk edges.
std::string stringsLikePart(int n)
{
    std::string s = "\xEF\xBB\xBF<?xml version=\"1.0\" ?><sst>";
    for (int i = 0; i < n; i++) {
        s += "<si><r><rPr><sz val=\"" + std::to_string(8 + i % 5) +
             "\"/></rPr><t xml:space=\"preserve\">word" + std::to_string(i * 7919 % 100003) + " " +
             std::string(static_cast<size_t>(i % 13), 'a' + static_cast<char>(i % 26)) +
             "</t></r></si>";
    }
    return s + "</sst>";
}

// Cut points: every piece of the given lengths in turn, round and round, to the end.
std::vector<size_t> pieces(size_t total, const std::vector<size_t>& lengths)
{
    std::vector<size_t> cuts;
    size_t at = 0;
    for (size_t i = 0; at < total; i++) {
        at += lengths[i % lengths.size()];
        cuts.push_back(at < total ? at : total);
    }
    return cuts;
}

// Appends bytes to path piece by piece as a writer would (each piece flushed), deflating what
// reached the file after each piece; then finishes.
bool deflateWhileWriting(const std::string& path, const std::string& bytes,
                         const std::vector<size_t>& cuts, uint64_t cap, ZipReadyFile* out)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    QVZipAppendDeflater deflater(cap);
    deflater.open(path.c_str());
    size_t from = 0;
    for (const size_t cut : cuts) {
        std::fwrite(bytes.data() + from, 1, cut - from, f);
        std::fflush(f);
        from = cut;
        deflater.deflateUpTo(static_cast<uint64_t>(deflater.writtenLength()));
    }
    std::fclose(f);
    return deflater.finish(path.c_str(), "part.xml", out);
}

struct CutCase {
    const char* name;
    std::string bytes;
    std::vector<size_t> lengths; // empty: the whole file at once
};

class QVZipAppendDeflaterCuts : public ::testing::TestWithParam<int> { };

std::vector<CutCase> cutCases()
{
    const std::string part = stringsLikePart(12000);
    return {
        {"empty", "", {}},
        {"whole", part, {}},
        {"single bytes then large", part.substr(0, 5000), {1}},
        {"odd pieces", part, {1, 7, 4093, 17, 65536, 3, 250000}},
        {"window-sized pieces", part, {32768}},
        {"writer-chunk edges", part, {16383, 16385}},
        {"noise", noise(200000, 9), {999, 70001}},
    };
}

// The stream made while the file grew is the zip writer's own stream of the finished file,
// whatever the cuts: same bytes, CRC and size.
TEST_P(QVZipAppendDeflaterCuts, StreamEqualsTheWritersStreamOfTheFinishedFile)
{
    const CutCase c = cutCases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "part.xml";
    const std::vector<size_t> cuts =
        c.lengths.empty() ? std::vector<size_t>{c.bytes.size()} : pieces(c.bytes.size(), c.lengths);
    ZipReadyFile ready;
    ASSERT_TRUE(deflateWhileWriting(path, c.bytes, cuts, kNoCap, &ready));
    ZipDeflatedFile whole;
    ASSERT_TRUE(ZipDeflateFile(path.c_str(), 64u << 20, &whole));
    EXPECT_TRUE(ready.file.ok);
    EXPECT_EQ(ready.entryName, "part.xml");
    EXPECT_EQ(ready.file.size, c.bytes.size());
    EXPECT_EQ(ready.file.crc, crcOf(c.bytes));
    EXPECT_EQ(ready.file.crc, whole.crc);
    EXPECT_TRUE(ready.file.data == whole.data);
}

INSTANTIATE_TEST_SUITE_P(Cases, QVZipAppendDeflaterCuts, ::testing::Range(0, 7));

// Every failure only withholds the stream; nothing is handed over half made.
TEST(QVZipAppendDeflater, FailuresHandOverNothing)
{
    TempDir dir;
    const std::string part = stringsLikePart(3000);
    ZipReadyFile ready;

    // The compressed stream passes its cap.
    EXPECT_FALSE(deflateWhileWriting(dir / "capped.xml", part, {part.size()}, 1000, &ready));
    EXPECT_FALSE(ready.file.ok);

    // The file cannot be opened.
    QVZipAppendDeflater absent(kNoCap);
    EXPECT_FALSE(absent.open((dir / "absent.xml").c_str()));
    EXPECT_FALSE(absent.finish((dir / "absent.xml").c_str(), "absent.xml", &ready));

    // Another file was put at the path before the end.
    const std::string replaced = dir / "replaced.xml";
    ASSERT_TRUE(writeFile(replaced, part));
    QVZipAppendDeflater first(kNoCap);
    ASSERT_TRUE(first.open(replaced.c_str()));
    EXPECT_TRUE(first.deflateUpTo(1000));
    ASSERT_TRUE(writeFile(dir / "other.xml", part));
    ASSERT_EQ(std::rename((dir / "other.xml").c_str(), replaced.c_str()), 0);
    EXPECT_FALSE(first.finish(replaced.c_str(), "replaced.xml", &ready));

    // The file was cut below what was already deflated.
    const std::string cut = dir / "cut.xml";
    ASSERT_TRUE(writeFile(cut, part));
    QVZipAppendDeflater second(kNoCap);
    ASSERT_TRUE(second.open(cut.c_str()));
    EXPECT_TRUE(second.deflateUpTo(part.size()));
    ASSERT_EQ(truncate(cut.c_str(), 100), 0);
    EXPECT_FALSE(second.finish(cut.c_str(), "cut.xml", &ready));

    // Asked for more than the file holds.
    const std::string shortFile = dir / "short.xml";
    ASSERT_TRUE(writeFile(shortFile, "abc"));
    QVZipAppendDeflater third(kNoCap);
    ASSERT_TRUE(third.open(shortFile.c_str()));
    EXPECT_FALSE(third.deflateUpTo(10));
    EXPECT_TRUE(third.isOff());
    EXPECT_FALSE(third.finish(shortFile.c_str(), "short.xml", &ready));
    EXPECT_FALSE(ready.file.ok);
}

// Sets a file's times so that reading it does not move its access time (later than its
// modification and change times), which lets two archives of it be compared byte for byte.
void pinTimes(const std::string& path)
{
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[1] = times[0];
    times[0].tv_sec += 3600; // access
    times[1].tv_sec -= 100;  // modification
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

ZipReadyFile readyFor(const std::string& path, const char* entryName)
{
    const std::string bytes = readFile(path);
    ZipReadyFile ready;
    QVZipAppendDeflater deflater(kNoCap);
    EXPECT_TRUE(deflater.open(path.c_str()));
    EXPECT_TRUE(deflater.deflateUpTo(bytes.size() / 2));
    EXPECT_TRUE(deflater.finish(path.c_str(), entryName, &ready));
    return ready;
}

// A folder archived with a ready stream for one part is the archive made without it, byte for
// byte; the stream is used only while the file is still the one deflated.
TEST(QVZipAppendDeflater, FolderArchiveWithAReadyPartIsTheSameArchive)
{
    TempDir dir;
    const std::string root = dir / "pkg";
    std::filesystem::create_directories(root + "/xl/worksheets");
    ASSERT_TRUE(writeFile(root + "/[Content_Types].xml", stringsLikePart(2)));
    ASSERT_TRUE(writeFile(root + "/xl/sharedStrings.xml", stringsLikePart(5000)));
    ASSERT_TRUE(writeFile(root + "/xl/worksheets/sheet1.xml", stringsLikePart(300)));
    for (const char* name :
         {"/[Content_Types].xml", "/xl/sharedStrings.xml", "/xl/worksheets/sheet1.xml"}) {
        pinTimes(root + name);
    }
    const std::string strings = root + "/xl/sharedStrings.xml";

    ZipReadyFiles ready;
    ready.push_back(readyFor(strings, "xl/sharedStrings.xml"));
    ASSERT_TRUE(ready[0].file.ok);
    ASSERT_EQ(qv_zip_folder(root.c_str(), (dir / "plain.zip").c_str()), 0);
    ASSERT_EQ(qv_zip_folder(root.c_str(), (dir / "ready.zip").c_str(), &ready), 0);
    EXPECT_TRUE(readFile(dir / "ready.zip") == readFile(dir / "plain.zip"));
    // Used and let go.
    EXPECT_FALSE(ready[0].file.ok);
    EXPECT_TRUE(ready[0].file.data.empty());

    // A stream under another name is never used for this file.
    ZipReadyFiles misnamed;
    misnamed.push_back(readyFor(strings, "xl/other.xml"));
    ASSERT_EQ(qv_zip_folder(root.c_str(), (dir / "misnamed.zip").c_str(), &misnamed), 0);
    EXPECT_TRUE(readFile(dir / "misnamed.zip") == readFile(dir / "plain.zip"));
    EXPECT_TRUE(misnamed[0].file.ok);

    // Nor a stream of a file changed since (same length, new content and time): the archive
    // holds what is there now.
    ZipReadyFiles stale;
    stale.push_back(readyFor(strings, "xl/sharedStrings.xml"));
    std::string changed = readFile(strings);
    changed[changed.size() / 2] = '#';
    ASSERT_TRUE(writeFile(strings, changed));
    const std::string zip = dir / "stale.zip";
    ASSERT_EQ(qv_zip_folder(root.c_str(), zip.c_str(), &stale), 0);
    EXPECT_TRUE(stale[0].file.ok);
    const std::string archive = readFile(zip);
    const ParsedArchive parsed = parseArchive(archive);
    ASSERT_TRUE(parsed.ok);
    bool found = false;
    for (const ParsedEntry& e : parsed.entries) {
        if (e.name == "xl/sharedStrings.xml") {
            found = true;
            EXPECT_EQ(entryData(archive, e), changed);
            EXPECT_EQ(e.crc, crcOf(changed));
        }
    }
    EXPECT_TRUE(found);
    ASSERT_TRUE(programAvailable("/usr/bin/unzip"));
    EXPECT_EQ(runProgram({"/usr/bin/unzip", "-tq", dir / "ready.zip"}), 0);
}

} // namespace
