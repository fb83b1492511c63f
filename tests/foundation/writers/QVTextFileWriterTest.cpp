#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class QVTextFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.ok());
        dir = temp.path();
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    QVAutoReleasePoolScope pool;
    testsupport::TempFolder temp{"qvtextwriter"};
    std::string dir;
};

TEST_F(QVTextFileWriterTest, WritesTextByteForByte)
{
    const std::string fragment = dir + "/part.txt";
    {
        QVTextFileWriter part(_QVStringFromChar(fragment.c_str()), false);
        part.write("spliced\n");
        EXPECT_TRUE(part.closeFile());
    }
    const std::string path = dir + "/out.txt";
    QVTextFileWriter* writer = new QVTextFileWriter(_QVStringFromChar(path.c_str()), true);
    ASSERT_TRUE(writer->isOk());
    writer->writeCharacters("a & b <c>");
    writer->writeLineBreak();
    writer->writeIndentation();
    writer->write(_QVStringFromChar("\"q\"\t"));
    writer->writeNChars("xyz", 2);
    writer->writeNChars("xyz", 0);
    writer->writeNChars(nullptr, 3);
    writer->writeCharacters(nullptr);
    writer->writeLineBreak();
    EXPECT_TRUE(writer->writeFile(fragment.c_str()));
    writer->writeCharactersFormat("%d%%", 42);
    EXPECT_TRUE(writer->closeFile());
    writer->release();
    EXPECT_EQ(read(path), "\xEF\xBB\xBF"
                          "a & b <c>\n\"q\"\txy\nspliced\n42%");
}

TEST_F(QVTextFileWriterTest, FormattedTextIsCutAndUsesAPoint)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is needed for this test";
    const std::string path = dir + "/cut.txt";
    QVTextFileWriter* writer = new QVTextFileWriter(_QVStringFromChar(path.c_str()), false);
    writer->writeCharactersFormat("%0.2f|", 3.25);
    writer->writeCharactersFormat("%s", std::string(6000, 'k').c_str());
    EXPECT_TRUE(writer->closeFile());
    writer->release();
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(read(path), "3.25|" + std::string(5118, 'k'));
}

TEST_F(QVTextFileWriterTest, FailuresReachTheClose)
{
    QVTextFileWriter* full = new QVTextFileWriter(_QVStringFromChar("/dev/full"), false);
    ASSERT_TRUE(full->isOk());
    full->write(std::string(10000, 'x').c_str());
    EXPECT_FALSE(full->closeFile());
    EXPECT_TRUE(full->hasError());
    full->release();

    QVTextFileWriter* unopened =
        new QVTextFileWriter(_QVStringFromChar((dir + "/no/dir/x.txt").c_str()), true);
    EXPECT_FALSE(unopened->isOk());
    unopened->write("ignored");
    EXPECT_FALSE(unopened->closeFile());
    unopened->release();

    QVTextFileWriter noPath(nullptr, true);
    EXPECT_FALSE(noPath.isOk());
    EXPECT_FALSE(noPath.closeFile());

    QVTextFileWriter none;
    EXPECT_FALSE(none.isOk());
    none.write("ignored");
    EXPECT_STREQ(none.className(), "QVTextFileWriter");
    EXPECT_STREQ(none.descriptionN(0), "(\n");
}

TEST_F(QVTextFileWriterTest, CopiesShareOneStream)
{
    const std::string path = dir + "/shared.txt";
    QVTextFileWriter* writer = new QVTextFileWriter(_QVStringFromChar(path.c_str()), false);
    QVTextFileWriter* twin = writer->copy();
    writer->write("one ");
    twin->write("two");
    writer->release(); // the copy still holds the stream
    twin->write(" three");
    EXPECT_TRUE(twin->closeFile());
    twin->write(" lost");
    twin->release();
    EXPECT_EQ(read(path), "one two three");
}

} // namespace
