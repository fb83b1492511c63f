// The main part deflated while pages are appended: the stream handed to the zip step is the one
// the zip step would make from the finished file, whatever the pieces; a file that changed or a
// part never started leaves the zip step to deflate the part itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "docx/writers/document/QVDocxMainPartDeflater.h"
#include "foundation/zip/QVZip.h"
#include "tests/support/TempFolder.h"

namespace {

// Markup like a main part: repeated runs with varying words, long enough to pass several
// read-back steps.
std::string partText(int paragraphs)
{
    std::string s = "<?xml version=\"1.0\" ?><w:document><w:body>";
    for (int i = 0; i < paragraphs; ++i) {
        s += "<w:p><w:r><w:rPr><w:sz w:val=\"" + std::to_string(16 + i % 7) +
             "\"/></w:rPr><w:t>word" + std::to_string(i * 7919 % 100003) + "</w:t></w:r></w:p>";
    }
    return s + "</w:body></w:document>";
}

void append(FILE* f, const std::string& bytes)
{
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(std::fflush(f), 0);
}

} // namespace

TEST(QVDocxMainPartDeflaterTest, StreamIsTheZipStepsWhateverThePieces)
{
    testsupport::TempFolder tmp("vc-docx-deflater");
    const std::string text = partText(40000);
    // Pieces smaller and larger than the read-back step, so both paths meet.
    for (size_t piece : {size_t{1000}, size_t{300000}, text.size()}) {
        SCOPED_TRACE(piece);
        const std::string path = tmp / ("document-" + std::to_string(piece) + ".xml");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        QVDocxMainPartDeflater deflater;
        ASSERT_TRUE(deflater.start(path));
        for (size_t at = 0; at < text.size(); at += piece) {
            append(f, text.substr(at, piece));
            deflater.noteWritten();
            // Gives the thread a chance to read between pieces, as page workers would.
            std::this_thread::yield();
        }
        std::fclose(f);
        ZipReadyFiles ready;
        ASSERT_TRUE(deflater.finish("word/document.xml", &ready));
        ASSERT_EQ(ready.size(), 1u);
        EXPECT_EQ(ready[0].entryName, "word/document.xml");
        ZipDeflatedFile whole;
        ASSERT_TRUE(ZipDeflateFile(path.c_str(), 64u << 20, &whole));
        EXPECT_EQ(ready[0].file.size, text.size());
        EXPECT_EQ(ready[0].file.crc, whole.crc);
        EXPECT_TRUE(ready[0].file.data == whole.data);
        // Handed over once.
        EXPECT_FALSE(deflater.finish("word/document.xml", &ready));
        EXPECT_EQ(ready.size(), 1u);
    }
}

TEST(QVDocxMainPartDeflaterTest, NoStreamWhenThePartCannotBeFollowed)
{
    testsupport::TempFolder tmp("vc-docx-deflater");
    ZipReadyFiles ready;
    {
        // Never started.
        QVDocxMainPartDeflater deflater;
        EXPECT_FALSE(deflater.finish("word/document.xml", &ready));
    }
    {
        // No file to read.
        QVDocxMainPartDeflater deflater;
        EXPECT_FALSE(deflater.start(tmp / "absent.xml"));
        EXPECT_FALSE(deflater.finish("word/document.xml", &ready));
    }
    {
        // The file was replaced after it was followed: its stream would be another file's.
        const std::string path = tmp / "document.xml";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        QVDocxMainPartDeflater deflater;
        ASSERT_TRUE(deflater.start(path));
        append(f, partText(100));
        deflater.noteWritten();
        std::fclose(f);
        ASSERT_EQ(std::remove(path.c_str()), 0);
        FILE* other = std::fopen(path.c_str(), "wb");
        ASSERT_NE(other, nullptr);
        append(other, partText(50));
        std::fclose(other);
        EXPECT_FALSE(deflater.finish("word/document.xml", &ready));
    }
    {
        // Ended without finish: the thread stops with the deflater.
        const std::string path = tmp / "dropped.xml";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        QVDocxMainPartDeflater deflater;
        ASSERT_TRUE(deflater.start(path));
        append(f, partText(100));
        deflater.noteWritten();
        std::fclose(f);
    }
    EXPECT_TRUE(ready.empty());
}
