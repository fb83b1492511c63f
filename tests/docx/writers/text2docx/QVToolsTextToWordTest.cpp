// The tool's entry end to end, in process: page size and margins, character sets guessed or
// given (nothing written beside the input or in the temporary folder), long lines, NUL bytes,
// failures with their messages and nothing left behind (an earlier output kept), the
// package's own parts, and the same main part whatever the process locale.
#include <atomic>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "docx/writers/text2docx/QVText2DocxDocument.h"
#include "docx/writers/text2docx/QVToolsTextToWord.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::namesIn;

const std::string kFixtures = std::string(VC_FIXTURES_DIR) + "/text2docx/";

struct Outcome {
    int result = -1;
    std::string message;
};

Outcome convert(const std::string& input, const std::string& output, double margins = 72,
                bool landscape = false, int columns = 1, const char* font = nullptr,
                double width = 595, double height = 842, const char* encoding = nullptr)
{
    char message[QVToolsTextToWord::kMessageSize] = {};
    std::atomic<bool> cancel{false};
    Outcome outcome;
    outcome.result = QVToolsTextToWord::ConvertTextToWord(
        input.c_str(), output.c_str(), false, width, height, margins, landscape, font, 12.0f,
        columns, &cancel, message, encoding);
    outcome.message = message;
    return outcome;
}

std::string part(const std::string& docx, const char* name)
{
    return testsupport::runProgram({"unzip", "-p", docx, name}).out;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The w:t texts of a main part, in order.
std::vector<std::string> texts(const std::string& xml)
{
    std::vector<std::string> found;
    for (size_t at = xml.find("<w:t>"); at != std::string::npos; at = xml.find("<w:t>", at)) {
        at += 5;
        found.push_back(xml.substr(at, xml.find("</w:t>", at) - at));
    }
    return found;
}

} // namespace

TEST(QVToolsTextToWordTest, PageSizeOrientationAndMargins)
{
    testsupport::TempFolder folder("text2docx-entry");
    struct Case {
        const char* name;
        double width, height, margins;
        bool landscape;
        const char* pgSz;
        const char* pgMar;
    } cases[] = {
        {"landscape swaps", 595, 842, 72, true,
         "<w:pgSz w:w=\"16840\" w:h=\"11900\" w:orient=\"landscape\"/>",
         "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" "
         "w:header=\"1440\" w:footer=\"1440\" w:gutter=\"0\"/>"},
        {"landscape of a wide size is portrait", 842, 595, 0, true,
         "<w:pgSz w:w=\"11900\" w:h=\"16840\"/>",
         "<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" "
         "w:footer=\"0\" w:gutter=\"0\"/>"},
        {"negative margins are 0", 595, 842, -5, false, "<w:pgSz w:w=\"11900\" w:h=\"16840\"/>",
         "<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" "
         "w:footer=\"0\" w:gutter=\"0\"/>"},
    };
    for (const Case& c : cases) {
        const std::string out = folder.file("page.docx");
        const Outcome o = convert(kFixtures + "utf8.txt", out, c.margins, c.landscape, 1, nullptr,
                                  c.width, c.height);
        ASSERT_EQ(o.result, 1) << c.name << ": " << o.message;
        const std::string xml = part(out, "word/document.xml");
        EXPECT_NE(xml.find(c.pgSz), std::string::npos) << c.name;
        EXPECT_NE(xml.find(c.pgMar), std::string::npos) << c.name;
    }
}

TEST(QVToolsTextToWordTest, CharacterSetsReadInPlace)
{
    testsupport::TempFolder folder("text2docx-entry");
    const std::string temp = folder.file("tmp");
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    testsupport::ScopedEnvironment tmpdir("TMPDIR", temp.c_str());
    const std::string inputs = folder.file("in");
    ASSERT_EQ(mkdir(inputs.c_str(), 0700), 0);
    struct Case {
        const char* fixture;
        const char* encoding;
        std::string firstText;
    } cases[] = {
        {"cp1252.txt", nullptr,
         "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e, na\xC3\xAFve fa\xC3\xA7"
         "ade \xC3\xA0 la carte."},
        {"utf8.txt", nullptr, "First line"},
        {"crlf.txt", nullptr, "alpha"},
        {"utf16be.txt", nullptr, "Z\xC3\xBCrich, \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1"},
        // Given by hand, the name wins over the guess: French read as ISO-8859-2.
        {"cp1252.txt", "ISO-8859-2",
         "Caf\xC3\xA9 cr\xC4\x8Dme br\xC5\xB1l\xC3\xA9"
         "e, na\xC4\x8Fve fa\xC3\xA7"
         "ade \xC5\x95 la carte."},
    };
    for (const Case& c : cases) {
        const std::string original = testsupport::readFile(kFixtures + c.fixture);
        const std::string input = inputs + "/" + c.fixture;
        writeFile(input, original);
        const std::string out = folder.file("out.docx");
        const Outcome o = convert(input, out, 72, false, 1, nullptr, 595, 842, c.encoding);
        ASSERT_EQ(o.result, 1) << c.fixture << ": " << o.message;
        const std::vector<std::string> lines = texts(part(out, "word/document.xml"));
        ASSERT_FALSE(lines.empty()) << c.fixture;
        EXPECT_EQ(lines[0], c.firstText) << c.fixture;
        // Nothing beside the input, the input as it was, the private folder gone.
        EXPECT_EQ(namesIn(inputs), std::vector<std::string>{c.fixture}) << c.fixture;
        EXPECT_EQ(testsupport::readFile(input), original) << c.fixture;
        EXPECT_TRUE(namesIn(temp).empty()) << c.fixture;
        unlink(input.c_str());
    }
}

TEST(QVToolsTextToWordTest, FailuresLeaveNothingBehind)
{
    testsupport::TempFolder folder("text2docx-entry");
    const std::string out = folder.file("out.docx");
    const std::string empty = kFixtures + "empty.txt";
    const std::string nuls = folder.file("nuls.txt");
    writeFile(nuls, std::string(64, '\0'));
    const std::string mark = folder.file("mark.txt");
    writeFile(mark, "\xEF\xBB\xBF");
    struct Case {
        const char* name;
        std::string input;
        std::string output;
        std::string message;
    } cases[] = {
        {"missing input", folder.file("none.txt"), out, "error, no input file"},
        {"empty input path", "", out, "error, no input file"},
        {"empty file", empty, out, "Error, unknow file encoding(" + empty + ")."},
        {"empty output path", kFixtures + "utf8.txt", "", "error, no output file"},
        {"output folder missing", kFixtures + "utf8.txt", folder.file("no/such/out.docx"), ""},
        {"only NUL bytes", nuls, out,
         "No text could be read from " + nuls + ": it holds only NUL bytes"},
        {"only a mark", mark, out, "No text could be read from " + mark},
        {"unknown encoding", kFixtures + "utf8.txt", out, "Unknown text encoding: NO-SUCH-SET"},
    };
    for (const Case& c : cases) {
        const char* encoding = c.name == std::string("unknown encoding") ? "NO-SUCH-SET" : nullptr;
        const Outcome o = convert(c.input, c.output, 72, false, 1, nullptr, 595, 842, encoding);
        EXPECT_EQ(o.result, 0) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(o.message, c.message) << c.name;
        } else {
            EXPECT_FALSE(o.message.empty()) << c.name;
        }
        std::vector<std::string> left = namesIn(folder.path());
        std::erase(left, "nuls.txt");
        std::erase(left, "mark.txt");
        EXPECT_TRUE(left.empty()) << c.name;
    }
}

TEST(QVToolsTextToWordTest, FailureKeepsAnEarlierOutput)
{
    testsupport::TempFolder folder("text2docx-entry");
    const std::string out = folder.file("out.docx");
    writeFile(out, "the earlier document");
    const std::string nuls = folder.file("nuls.txt");
    writeFile(nuls, std::string(10, '\0'));
    EXPECT_EQ(convert(nuls, out).result, 0);
    EXPECT_EQ(testsupport::readFile(out), "the earlier document");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"nuls.txt", "out.docx"}));
}

TEST(QVToolsTextToWordTest, NULBytesAreDroppedWithAWarning)
{
    testsupport::TempFolder folder("text2docx-entry");
    const std::string input = folder.file("nul.txt");
    writeFile(input, std::string("first part") + '\0' + "second part\n" + std::string(2, '\0') +
                         "\nlast\n");
    const std::string out = folder.file("out.docx");
    const Outcome o = convert(input, out);
    ASSERT_EQ(o.result, 1) << o.message;
    EXPECT_EQ(o.message, "Warning: 3 NUL bytes were dropped from " + input);
    const std::string xml = part(out, "word/document.xml");
    EXPECT_EQ(texts(xml), (std::vector<std::string>{"first partsecond part", "last"}));
    // The line that held only NULs is an empty paragraph.
    EXPECT_NE(xml.find("</w:r></w:p><w:p><w:pPr><w:rPr>"), std::string::npos);
}

TEST(QVToolsTextToWordTest, LongLinesAreCutOnCharacterBoundaries)
{
    testsupport::TempFolder folder("text2docx-entry");
    const std::string ascii = folder.file("ascii.txt");
    writeFile(ascii, std::string(25000, 'x') + "\n");
    const std::string out = folder.file("out.docx");
    ASSERT_EQ(convert(ascii, out).result, 1);
    std::vector<std::string> lines = texts(part(out, "word/document.xml"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 10023u);
    EXPECT_EQ(lines[1].size(), 10023u);
    EXPECT_EQ(lines[2].size(), 4954u);

    // "é" is two bytes: 10,023 bytes would end inside the 5,012th one.
    std::string accented;
    for (int i = 0; i < 6000; ++i) {
        accented += "\xC3\xA9";
    }
    const std::string wide = folder.file("wide.txt");
    writeFile(wide, accented + "\n");
    ASSERT_EQ(convert(wide, out).result, 1);
    const std::string xml = part(out, "word/document.xml");
    writeFile(folder.file("document.xml"), xml);
    EXPECT_EQ(testsupport::runProgram({"xmllint", "--noout", folder.file("document.xml")}).status,
              0);
    lines = texts(xml);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 10022u);
    EXPECT_EQ(lines[0] + lines[1], accented);
}

TEST(QVToolsTextToWordTest, PackagePartsOfTheTool)
{
    testsupport::TempFolder folder("text2docx-entry");
    const std::string out = folder.file("notes.final.docx");
    ASSERT_EQ(convert(kFixtures + "utf8.txt", out, 72, false, 1, "Courier").result, 1);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"notes.final.docx"});
    const std::string core = part(out, "docProps/core.xml");
    EXPECT_NE(core.find("<dc:title>notes.final</dc:title>"), std::string::npos) << core;
    EXPECT_NE(core.find("<dc:creator></dc:creator>"), std::string::npos) << core;
    EXPECT_NE(core.find("<cp:lastModifiedBy></cp:lastModifiedBy>"), std::string::npos) << core;
    const std::string settings = part(out, "word/settings.xml");
    EXPECT_EQ(settings.find("proofState"), std::string::npos);
    EXPECT_NE(settings.find("<w:characterSpacingControl w:val=\"doNotCompress\"/><w:compat>"),
              std::string::npos)
        << settings;
    // The whole part, byte for byte: the shared settings writer with the tool's elements.
    EXPECT_EQ(settings,
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
              "<w:settings xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:r=\"http://"
              "schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:m=\"http://"
              "schemas.openxmlformats.org/officeDocument/2006/math\" xmlns:v=\"urn:schemas-"
              "microsoft-com:vml\" xmlns:w10=\"urn:schemas-microsoft-com:office:word\" xmlns:w="
              "\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:sl=\"http://"
              "schemas.openxmlformats.org/schemaLibrary/2006/main\"><w:zoom w:percent=\"120\"/>"
              "<w:defaultTabStop w:val=\"720\"/><w:drawingGridHorizontalSpacing w:val=\"110\"/>"
              "<w:displayHorizontalDrawingGridEvery w:val=\"2\"/><w:characterSpacingControl "
              "w:val=\"doNotCompress\"/><w:compat><w:ulTrailSpace/><w:useFELayout/></w:compat>"
              "</w:settings>");
    EXPECT_NE(part(out, "word/styles.xml").find("<w:styles"), std::string::npos);
    const std::string document = part(out, "word/document.xml");
    EXPECT_NE(document.find("w:ascii=\"Courier\" w:hAnsi=\"Courier\" w:cs=\"Courier\" "
                            "w:eastAsia=\"Courier\""),
              std::string::npos);
    EXPECT_EQ(document.find("page-1"), std::string::npos);
    const std::string listing = testsupport::runProgram({"unzip", "-Z1", out}).out;
    EXPECT_EQ(listing.find("page-"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("utf-8"), std::string::npos) << listing;
}

TEST(QVToolsTextToWordTest, LongOutputNameGetsAShortWorkFolder)
{
    testsupport::TempFolder folder("text2docx-entry");
    // A name of 255 bytes, the file system's limit: "." + name could not be made, so the work
    // folder's name is cut at 128 bytes, here inside an "é", on a character boundary.
    std::string name = "x";
    for (int i = 0; i < 124; ++i) {
        name += "\xC3\xA9";
    }
    name += "x.docx";
    ASSERT_EQ(name.size(), 255u);
    QVAutoReleasePoolScope pool;
    QVString output(-1, folder.file(name).c_str());
    auto* document = new QVText2DocxDocument(&output, 1);
    ASSERT_NE(document->workFolder(), nullptr) << document->endFailureMessage();
    const std::string made = QVString::CharsOf(document->workFolder());
    const std::string expected = folder.file("." + name.substr(0, 127));
    EXPECT_EQ(made, expected);
    EXPECT_TRUE(document->writeDocumentBegin());
    document->removeWorkFolder();
    delete document;
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(QVToolsTextToWordTest, MainPartIsTheSameInEveryLocale)
{
    testsupport::TempFolder folder("text2docx-entry");
    std::vector<std::string> parts;
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        const std::string out = folder.file(std::string("locale-") + locale + ".docx");
        ASSERT_EQ(convert(kFixtures + "utf8.txt", out, 72.5, false, 3).result, 1) << locale;
        parts.push_back(part(out, "word/document.xml"));
    }
    EXPECT_EQ(parts[0], parts[1]);
    EXPECT_NE(parts[0].find("w:top=\"1450\""), std::string::npos);
}
