/*
 * Writes QVString text to files and reads files back, whole or line by line, comparing against the
 * raw bytes on disk. Each test works in its own temporary folder, and writeBytes and readBytes
 * bypass QVString with binary streams, so a NUL or carriage return is compared exactly. Failures
 * are provoked with a full device, a missing folder and a folder opened as a file. The tests rely
 * on /dev/full and /proc, so they need Linux.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::LogCapture;

class QVStringFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test sees an empty dir.
        ASSERT_TRUE(temp.ok());
        dir = temp.path();
    }

    std::string pathFor(const char* name) const { return dir + "/" + name; }

    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // A missing file also reads as "", so a test that expects an empty file must check separately
    // that it exists.
    static std::string readBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Declared first and therefore destroyed last, after the folder is gone.
    QVAutoReleasePoolScope pool;
    testsupport::TempFolder temp{"qvstringfile"};
    std::string dir;
};

TEST_F(QVStringFileTest, WriteWithEncodingBytes)
{
    // Expected bytes with a NUL are built with an explicit length, since a plain C string would
    // end there. No mark is added on its own: "A" in encoding 10 is just two bytes. For U+1F600,
    // subtracting 0x10000 leaves 0xF600, whose upper and lower ten bits give the units D83D and
    // DE00.
    struct Case {
        const char* text;
        QVStringEncoding encoding;
        std::string bytes;
    } cases[] = {
        {"A", 10, std::string("A\0", 2)},
        {"A", 0x94000100, std::string("A\0", 2)},
        {"A", 0x90000100, std::string("\0A", 2)},
        {"A", 4, "A"},
        {"\xC3\xA9", 10, "\xE9" + std::string(1, '\0')},
        {"\xC3\xA9", 4, "\xC3\xA9"},
        // A byte order mark in the text is written as the UTF-16 mark of the chosen order.
        {"\xEF\xBB\xBF"
         "A",
         10,
         std::string("\xFF\xFE"
                     "A\0",
                     4)},
        {"\xEF\xBB\xBF"
         "A",
         0x90000100, std::string("\xFE\xFF\0A", 4)},
        // Outside the basic plane: a surrogate pair, low unit first in little-endian order.
        {"\xF0\x9F\x98\x80", 10, std::string("\x3D\xD8\x00\xDE", 4)},
        {"\xF0\x9F\x98\x80", 0x90000100, std::string("\xD8\x3D\xDE\x00", 4)},
        // Invalid UTF-8 becomes U+FFFD.
        {"\xFF", 10, "\xFD\xFF"},
    };
    for (const Case& c : cases) {
        // All rows share one file, so each write must also replace the bytes of the row before.
        const std::string path = pathFor("out.txt");
        QVString* pathString = _QVStringFromChar(path.c_str());
        QVString text(-1, c.text);
        EXPECT_TRUE(text.writeToFileWithEncoding(pathString, true, false, c.encoding)) << c.text;
        EXPECT_EQ(readBytes(path), c.bytes) << c.text << " " << c.encoding;
    }
}

TEST_F(QVStringFileTest, EmptyTextWritesEmptyFileAndFails)
{
    const QVStringEncoding encodings[] = {10, 0x90000100, 4};
    for (QVStringEncoding encoding : encodings) {
        const std::string path = pathFor("empty.txt");
        // The old contents show that the file is emptied even though the call answers false.
        writeBytes(path, "old contents");
        QVString empty;
        EXPECT_FALSE(
            empty.writeToFileWithEncoding(_QVStringFromChar(path.c_str()), false, false, encoding));
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(readBytes(path), "");
    }
    // This file does not exist yet, so here the write has to create it.
    const std::string path = pathFor("empty2.txt");
    QVString empty;
    EXPECT_FALSE(empty.writeToFile(_QVStringFromChar(path.c_str()), true, false));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(QVStringFileTest, WriteToFileReplacesContents)
{
    const std::string path = pathFor("w.txt");
    // Longer than the new text, so a write without truncation would leave a tail behind.
    writeBytes(path, "a much longer old text");
    QVString text(-1, "new");
    EXPECT_TRUE(text.writeToFile(_QVStringFromChar(path.c_str()), false, true));
    EXPECT_EQ(readBytes(path), "new");
}

TEST_F(QVStringFileTest, FailedWritesReportFailure)
{
    QVString text(-1, "data");
    // /dev/full accepts the open but every write fails with ENOSPC.
    QVString* full = _QVStringFromChar("/dev/full");
    // Four bytes in a buffered stream reach the device only on flush or close, so the failure may
    // appear no earlier than that.
    EXPECT_FALSE(text.writeToFile(full, false, false));
    EXPECT_FALSE(text.writeToFileWithEncoding(full, false, false, 4));
    EXPECT_FALSE(text.writeToFileWithEncoding(full, false, false, 10));
    QVString* missingFolder = _QVStringFromChar((dir + "/no/such/file").c_str());
    EXPECT_FALSE(text.writeToFile(missingFolder, false, false));
    EXPECT_FALSE(text.writeToFileWithEncoding(missingFolder, false, false, 10));
    EXPECT_FALSE(text.writeToFile(nullptr, false, false));
}

TEST_F(QVStringFileTest, InitWithFileReadsWholeFile)
{
    // The scattered letters break up the uniform text, so a lost or misplaced block is more likely
    // to show.
    std::string big(100000, 'x');
    for (size_t i = 0; i < big.size(); i += 97) {
        big[i] = static_cast<char>('a' + i % 26);
    }
    big[5000] = '\0'; // bytes after a NUL are kept
    struct Case {
        std::string bytes;
        const char* mode;
    } cases[] = {{"hello\r\nworld", nullptr}, {"", "r"}, {big, "rb"}, {"x", ""}};
    for (const Case& c : cases) {
        const std::string path = pathFor("in.txt");
        writeBytes(path, c.bytes);
        QVString* s = QVString::InitWithFile(_QVStringFromChar(path.c_str()), c.mode);
        ASSERT_NE(s, nullptr);
        // Holds for the empty file too: its string must have a buffer.
        ASSERT_NE(static_cast<const char*>(*s), nullptr);
        EXPECT_EQ(std::string(static_cast<const char*>(*s), static_cast<size_t>(s->byteLength())),
                  c.bytes);
        s->release();
    }
}

TEST_F(QVStringFileTest, InitWithFileFromPipeReadsInPieces)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text(10000, 'p');
    // Nothing reads until this write returns, so the text must fit into the pipe's buffer; a much
    // larger one would block here forever.
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The reader sees the end of the data only once the write end is closed.
    close(fds[1]);
    const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
    QVString* s = QVString::InitWithFile(_QVStringFromChar(path.c_str()), "r");
    close(fds[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->byteLength(), 10000);
    s->release();
}

TEST_F(QVStringFileTest, InitWithFileMissingOrNull)
{
    EXPECT_EQ(QVString::InitWithFile(_QVStringFromChar(pathFor("missing").c_str()), "r"), nullptr);
    EXPECT_EQ(QVString::InitWithFile(nullptr, "r"), nullptr);
    // A folder opens but cannot be read.
    EXPECT_EQ(QVString::InitWithFile(_QVStringFromChar(dir.c_str()), "r"), nullptr);
}

// The context is the vector passed to the reader. push_back copies the line, so the pointer need
// not stay valid after the call.
void collectLine(void* context, const char* line)
{
    static_cast<std::vector<std::string>*>(context)->push_back(line);
}

TEST_F(QVStringFileTest, LineHandlerCases)
{
    // The line feed is removed but a carriage return stays. A last line without a line feed still
    // counts, while a final line feed adds no empty line. Long lines arrive in pieces of at most
    // 4095 bytes, so 5000 bytes cause two calls, with 4095 and 905.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"\xEF\xBB\xBFx\ny", {"x", "y"}},
        {"a\r\n", {"a\r"}},
        {"\n\nz\n", {"", "", "z"}},
        // Only the first line loses a byte order mark.
        {"a\n\xEF\xBB\xBF"
         "b",
         {"a", "\xEF\xBB\xBF"
               "b"}},
        {std::string(5000, 'L') + "\nend", {std::string(4095, 'L'), std::string(905, 'L'), "end"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::string path = pathFor("lines.txt");
        writeBytes(path, c.bytes);
        std::vector<std::string> lines;
        QVString::ReadFileWithLineHandler(path.c_str(), &lines, collectLine);
        EXPECT_EQ(lines, c.lines) << c.bytes.substr(0, 20);
        QVString::ReadFileWithLineHandler(path.c_str(), &lines, nullptr); // reads, calls nothing
    }
}

TEST_F(QVStringFileTest, LineHandlerMissingFileLogsMessage)
{
    std::vector<std::string> lines;
    const std::string path = pathFor("nope.txt");
    // Capturing starts just before the call, and the text is compared whole, so extra output would
    // fail the test.
    LogCapture capture;
    QVString::ReadFileWithLineHandler(path.c_str(), &lines, collectLine);
    EXPECT_EQ(capture.finish(), "无法打开文件: " + path + "\n");
    EXPECT_TRUE(lines.empty());
}

} // namespace
