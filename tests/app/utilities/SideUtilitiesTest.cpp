/*
 * Checks path, size, file type, scrambling, Base64, paper and device name helpers against fixed
 * answers. Tests that need real files build them in a TempFolder of their own, so none relies on
 * what another left on disk. Where a test walks a table, the input is printed with a mismatch, so
 * that the failing row can be told.
 */
#include "app/utilities/QVBase64Decoding.h"
#include "app/utilities/QVPrintPapers.h"
#include "app/utilities/QVSystemDetails.h"
#include "app/utilities/QVUtilities.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using testsupport::TempFolder;

void writeBytes(const std::string& path, size_t size)
{
    // Seeking to the last byte and writing only that one gives the wanted length with a single
    // put. The size must be at least 1, since 0 would seek to offset -1.
    std::ofstream out(path, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(size) - 1);
    out.put('x');
}

TEST(SideUtilities, NewPathWithPathNumbersPastTakenNames)
{
    TempFolder dir("side-newpath");
    EXPECT_EQ(QVUtilities::NewPathWithPath(dir / "a.pdf"), dir / "a.pdf");
    writeBytes(dir / "a.pdf", 1);
    writeBytes(dir / "a 2.pdf", 1);
    // Numbering starts at 2 and goes before the extension: a.pdf and "a 2.pdf" are taken, so 3 is
    // the first free number.
    EXPECT_EQ(QVUtilities::NewPathWithPath(dir / "a.pdf"), dir / "a 3.pdf");
    writeBytes(dir / "notes", 1);
    EXPECT_EQ(QVUtilities::NewPathWithPath(dir / "notes"), dir / "notes 2");
}

TEST(SideUtilities, FileSizeTextsAtTheUnitEdges)
{
    // The unit follows from the byte count before rounding. KB lose their fraction: 1500 / 1024 is
    // 1.46 but reads 1.0. MB are rounded: 1073741823 bytes are just under 1024 MB and read 1024.0
    // MB, not 1.0 GB.
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {{1500, "1.0 KB"},
                 {1048575, "1023.0 KB"},
                 {1048576, "1.0 MB"},
                 {1073741823, "1024.0 MB"},
                 {1073741824, "1.0 GB"}};
    for (const auto& c : cases) {
        EXPECT_EQ(QVUtilities::StringFileSize(c.bytes), c.text) << c.bytes;
    }
    TempFolder dir("side-size");
    writeBytes(dir / "f", 1048576);
    EXPECT_EQ(QVUtilities::StringFileSizeAtPath(dir / "f"), "1.0 MB");
    EXPECT_EQ(QVUtilities::StringFileSizeAtPath(dir / "missing"), "");
}

TEST(SideUtilities, FolderCountsAndPathTests)
{
    TempFolder dir("side-folders");
    std::filesystem::create_directories(dir / "sub/empty");
    writeBytes(dir / "a.PDF", 1);
    writeBytes(dir / "sub/b.txt", 1);
    // The link points back at the folder being counted, so a walk that followed it would come
    // round again.
    ASSERT_EQ(::symlink(dir.path().c_str(), (dir / "sub/loop").c_str()), 0);
    // Two files and one link counted; the link loop is not followed.
    EXPECT_EQ(QVUtilities::NumberOfContentsInFolderDeeper(dir.path()), 3u);
    EXPECT_EQ(QVUtilities::NumberOfContentsInFolderDeeper(dir / "a.PDF"), 1u);
    // The third argument asks that the file exists, the fourth that the case of the extension
    // matches; left out, neither is asked, as the gone.pdf line below shows.
    EXPECT_TRUE(QVUtilities::IsPath(dir / "a.PDF", "pdf", true, false));
    EXPECT_FALSE(QVUtilities::IsPath(dir / "a.PDF", "pdf", true, true));
    EXPECT_FALSE(QVUtilities::IsPath(dir / "gone.pdf", "pdf", true, false));
    EXPECT_TRUE(QVUtilities::IsPath(dir / "gone.pdf", "PDF"));
    EXPECT_TRUE(QVUtilities::CreateFolderIfNeed(dir / "x/y/z"));
    EXPECT_TRUE(QVUtilities::IsDirectoryAtPath(dir / "x/y/z"));
}

TEST(SideUtilities, FileTypesByExtension)
{
    EXPECT_TRUE(QVUtilities::IsPDFTypeForPath("/a/b.Ai"));
    EXPECT_TRUE(QVUtilities::IsImageTypeForPath("x.J2K"));
    EXPECT_FALSE(QVUtilities::IsImageTypeForPath("x.pdf"));
    EXPECT_TRUE(QVUtilities::IsZipTypeForPath("x.tar-gz"));
    // The dot belongs to the folder name, so this path has no extension, and that counts as a
    // match here.
    EXPECT_TRUE(QVUtilities::IsGoogleDocTypeForPath("/a.b/readme"));
    EXPECT_FALSE(QVUtilities::isTXTTypeForPath("/a.txt/readme"));
}

TEST(SideUtilities, PasskeyStringIsItsOwnInverseAndAnEmptyKeyKeepsTheText)
{
    const std::string scrambled = QVUtilities::PasskeyString("secret text", "ab");
    // Each byte is XORed with the key byte at its index modulo the key length, so index 2 meets
    // 'a' again and a second pass restores the text.
    EXPECT_EQ(scrambled[0], char('s' ^ 'a'));
    EXPECT_EQ(scrambled[2], char('c' ^ 'a')); // the key repeats
    EXPECT_EQ(QVUtilities::PasskeyString(scrambled, "ab"), "secret text");
    EXPECT_EQ(QVUtilities::PasskeyString("text", ""), "text");
}

TEST(SideUtilities, Base64SkipsForeignCharactersAndStopsAtPadding)
{
    // Four characters give three bytes. A last group cut short without padding is dropped, so
    // "TWFuTQ" loses its "TQ", and a lone "T" holds only six bits, too few for a byte.
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},   {"TW\r\nFu", "Man"},  {"TWE=", "Ma"}, {"TQ==", "M"},
        {"TWFuTQ", "Man"}, {"TWFu=TWFu", "Man"}, {"", ""},       {"T===", ""},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> data = base64DataFromString_QVLib(c.text);
        EXPECT_EQ(std::string(data.begin(), data.end()), c.bytes) << c.text;
    }
}

TEST(SideUtilities, FindMatchPaperWithinTwoPointsAndMimeTypes)
{
    const std::vector<QVPaper> papers = {
        {"A4", 595, 842, {10, 10, 10, 10}},
        {"Letter", 612, 792, {18, 18, 18, 18}},
        {"Letter borderless", 612, 792, {0, 0, 0, 0}},
    };
    // The sides differ from Letter's 792 and 612 by 0.8 and 1.5, so both Letter entries fit; with
    // the flag false, the zero margins decide for the borderless one.
    EXPECT_EQ(FindMatchPaper(papers, "any", {0, 0, 0, 0}, 791.2, 613.5, false), 2u);
    EXPECT_EQ(FindMatchPaper(papers, "any", {0, 0, 0, 0}, 791.2, 613.5, true), 1u);
    // 598 is 3 points from A4's 595, past the tolerance of two.
    EXPECT_EQ(FindMatchPaper(papers, "A4", {0, 0, 0, 0}, 842, 598, true), std::nullopt);
    EXPECT_EQ(MimeTypeForExtension("jpg"), "image/jpeg");
    EXPECT_EQ(MimeTypeForExtension("pdf"), "application/pdf");
    EXPECT_EQ(MimeTypeForExtension(""), std::nullopt);
    EXPECT_EQ(MimeTypeForExtension("docx"), std::nullopt);
}

TEST(SideUtilities, ModelNameFromTheTableOrTheIdentifier)
{
    TempFolder dir("side-model");
    // The temporary stream closes at the end of this statement, so the table is fully on disk
    // before it is read.
    std::ofstream(dir / "models.txt") << "Box 1\tThe Box\nBox 2\t\nBox 3\n";
    // An empty name after the tab falls back to the identifier, as does an unlisted model or a
    // missing table; a row without a tab, or no identifier at all, gives "Linux".
    const struct {
        const char* table;
        const char* model;
        const char* name;
    } cases[] = {
        {"models.txt", "Box 1", "The Box"}, {"models.txt", "Box 2", "Box 2"},
        {"models.txt", "Box 3", "Linux"},   {"models.txt", "Box 9", "Box 9"},
        {"missing.txt", "Box 1", "Box 1"},  {"missing.txt", "", "Linux"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVAppleModelNameIn(dir / c.table, c.model), c.name) << c.model;
    }
    EXPECT_FALSE(QVAppleModelName().empty());
}

} // namespace
