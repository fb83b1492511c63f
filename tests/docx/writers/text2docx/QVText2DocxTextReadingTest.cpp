// Reading a text file: the character-set guess (marks, the UTF-16 pattern, UTF-8, and the
// detector's single-byte guesses checked against Central-European letters), the streaming
// decoder, and the paragraphs the line reader makes of line ends, form feeds, NUL bytes and
// long lines, also where they straddle the reader's blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "docx/writers/text2docx/QVText2DocxLineReader.h"
#include "docx/writers/text2docx/QVText2DocxTextDecoder.h"
#include "docx/writers/text2docx/QVText2DocxTextEncoding.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

std::string guess(const std::string& bytes, const char* detector)
{
    return QVText2DocxTextEncoding::GuessSample(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), detector);
}

// The bytes of UTF-8 text in another character set, made by the iconv program.
std::string encode(const std::string& utf8, const char* to)
{
    testsupport::TempFolder folder("text2docx-encode");
    const std::string in = folder.file("in.txt");
    FILE* f = fopen(in.c_str(), "wb");
    fwrite(utf8.data(), 1, utf8.size(), f);
    fclose(f);
    const testsupport::RunResult run =
        testsupport::runProgram({"iconv", "-f", "UTF-8", "-t", to, in});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

struct Paragraph {
    std::string text;
    bool pageBreak;
    bool operator==(const Paragraph& o) const { return text == o.text && pageBreak == o.pageBreak; }
};

std::ostream& operator<<(std::ostream& out, const Paragraph& p)
{
    return out << (p.pageBreak ? "[page]" : "") << "\"" << p.text << "\"";
}

struct ReadResult {
    std::vector<Paragraph> paragraphs;
    uint64_t nuls = 0;
    uint64_t textBytes = 0;
};

ReadResult readAll(const std::string& bytes, const std::string& encoding)
{
    testsupport::TempFolder folder("text2docx-lines");
    const std::string path = folder.file("in.txt");
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    QVText2DocxLineReader reader;
    ReadResult result;
    EXPECT_TRUE(reader.open(path.c_str(), encoding));
    QVText2DocxLineReader::Line line;
    while (reader.next(line)) {
        result.paragraphs.push_back({line.text, line.pageBreakBefore});
    }
    result.nuls = reader.droppedNULs();
    result.textBytes = reader.textBytes();
    return result;
}

} // namespace

TEST(QVText2DocxTextReadingTest, GuessesTheCharacterSet)
{
    const std::string polish = "\xA9ivilja \xAE"
                               "enja je \xE8"
                               "ez cesto nesla \xB9katlo.\nG\xEA\xB6, \xB3o\xB6 i \xBF\xF3\xB3w.\n";
    const std::string czech1250 = "P\xF8\xED"
                                  "li\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl.\n";
    const std::string french1252 = "Caf\xE9 cr\xE8me br\xFBl\xE9"
                                   "e, na\xEFve fa\xE7"
                                   "ade.\n";
    // Lithuanian in Windows-1257: in ISO-8859-2 its letters belong to no one alphabet.
    const std::string lithuanian = "\xC1linkdama fechtuotojo \xF0paga sublyk\xE8iojusi "
                                   "pragr\xE6\xFE\xEB apval\xF8 arb\xFBz\xE0.\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* detector;
        const char* expected;
    } cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBFplain", nullptr, "UTF-8"},
        {"UTF-16LE mark", std::string("\xFF\xFEH\0i\0", 6), nullptr, "UTF-16LE"},
        {"UTF-16BE mark", std::string("\xFE\xFF\0H\0i", 6), nullptr, "UTF-16BE"},
        {"UTF-32LE mark", std::string("\xFF\xFE\0\0H\0\0\0", 8), nullptr, "UTF-32LE"},
        {"UTF-16LE without mark", std::string("H\0e\0l\0l\0o\0\n\0", 12), nullptr, "UTF-16LE"},
        {"UTF-16BE without mark", std::string("\0H\0e\0l\0l\0o\0\n", 12), nullptr, "UTF-16BE"},
        {"UTF-8 with NUL bytes is not UTF-16",
         std::string("first part\0second part after NUL\nnext line\n\0\0\0\nlast\n", 52), nullptr,
         "UTF-8"},
        {"ASCII is UTF-8", "plain text\n", "ASCII", "UTF-8"},
        {"UTF-8 letters", "\xC3\xA9t\xC3\xA9\n", nullptr, "UTF-8"},
        {"ISO-8859-2 taken for Windows-1257", polish, "WINDOWS-1257", "ISO-8859-2"},
        {"ISO-8859-2 taken for ISO-8859-13", polish, "ISO-8859-13", "ISO-8859-2"},
        {"ISO-8859-2 taken for Windows-1252", polish, "WINDOWS-1252", "ISO-8859-2"},
        {"Windows-1250 taken for ISO-8859-2", czech1250, "ISO-8859-2", "WINDOWS-1250"},
        {"Windows-1252 French stays", french1252, "WINDOWS-1252", "WINDOWS-1252"},
        {"Windows-1257 Lithuanian stays", lithuanian, "WINDOWS-1257", "WINDOWS-1257"},
        {"Shift_JIS reads as code page 932", "\x93\xFA\x96\x7B\x8C\xEA\n", "SHIFT_JIS", "CP932"},
        {"Cyrillic stays", "\xCF\xF0\xE8\xE2\xE5\xF2\n", "WINDOWS-1251", "WINDOWS-1251"},
        {"nothing detected", "\x80\x81\x82", nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guess(c.bytes, c.detector), c.expected) << c.name;
    }
    EXPECT_TRUE(QVText2DocxTextEncoding::IsKnown("ISO-8859-2"));
    EXPECT_TRUE(QVText2DocxTextEncoding::IsKnown("cp932"));
    EXPECT_FALSE(QVText2DocxTextEncoding::IsKnown("NO-SUCH-SET"));
    EXPECT_FALSE(QVText2DocxTextEncoding::IsKnown(""));
}

TEST(QVText2DocxTextReadingTest, DecoderFinishesCharactersAcrossBlocks)
{
    // é € and a character outside the basic plane (a surrogate pair) in UTF-16LE.
    const std::string utf8 = "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E!";
    const std::string bytes = encode(utf8, "UTF-16LE");
    ASSERT_EQ(bytes.size(), 10u);
    for (size_t block : {1u, 3u, 5u, 10u}) {
        QVText2DocxTextDecoder decoder;
        ASSERT_TRUE(decoder.open("UTF-16LE"));
        std::string out;
        for (size_t at = 0; at < bytes.size(); at += block) {
            const size_t n = std::min(block, bytes.size() - at);
            decoder.decode(bytes.data() + at, n, at + n >= bytes.size(), out);
        }
        EXPECT_EQ(out, utf8) << "blocks of " << block;
        EXPECT_EQ(decoder.replacements(), 0u);
    }
    // A lone low surrogate and a cut last unit: each one U+FFFD, the text around them kept.
    QVText2DocxTextDecoder decoder;
    ASSERT_TRUE(decoder.open("UTF-16LE"));
    std::string out;
    decoder.decode(std::string("a\0\x00\xDC"
                               "b\0c",
                               7)
                       .data(),
                   7, true, out);
    EXPECT_EQ(out, "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD");
    EXPECT_EQ(decoder.replacements(), 2u);
    QVText2DocxTextDecoder unknown;
    EXPECT_FALSE(unknown.open("NO-SUCH-SET"));
}

TEST(QVText2DocxTextReadingTest, LineEndsFormFeedsAndNULs)
{
    using P = Paragraph;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Paragraph> expected;
        uint64_t nuls;
    } cases[] = {
        {"LF", "a\nb\n", {P{"a", false}, P{"b", false}}, 0},
        {"last line without LF", "a\nb", {P{"a", false}, P{"b", false}}, 0},
        {"CRLF", "a\r\nb\r\n", {P{"a", false}, P{"b", false}}, 0},
        {"CR only", "a\rb\r\rc", {P{"a", false}, P{"b", false}, P{"", false}, P{"c", false}}, 0},
        {"LF CR is two ends", "a\n\rb", {P{"a", false}, P{"", false}, P{"b", false}}, 0},
        {"empty lines", "\n\na\n\n", {P{"", false}, P{"", false}, P{"a", false}, P{"", false}}, 0},
        {"form feed inside a line", "a\fb\n", {P{"a", false}, P{"b", true}}, 0},
        {"form feed at a line's start", "a\n\fb\n", {P{"a", false}, P{"b", true}}, 0},
        {"line end after a form feed belongs to it",
         "a\f\r\nb\n",
         {P{"a", false}, P{"b", true}},
         0},
        {"two form feeds: an empty page", "a\f\fb", {P{"a", false}, P{"", true}, P{"b", true}}, 0},
        {"form feed at the end adds nothing", "a\n\f", {P{"a", false}}, 0},
        {"NULs dropped, text kept",
         std::string("x\0y\n\0\0\nz", 8),
         {P{"xy", false}, P{"", false}, P{"z", false}},
         3},
        {"mark dropped", "\xEF\xBB\xBFmarked\n", {P{"marked", false}}, 0},
        {"mark only in front", "a\xEF\xBB\xBF\n", {P{"a\xEF\xBB\xBF", false}}, 0},
    };
    for (const Case& c : cases) {
        const ReadResult r = readAll(c.bytes, "UTF-8");
        EXPECT_EQ(r.paragraphs, c.expected) << c.name;
        EXPECT_EQ(r.nuls, c.nuls) << c.name;
    }
    const ReadResult nothing = readAll(std::string(5, '\0'), "UTF-8");
    EXPECT_TRUE(nothing.paragraphs.empty());
    EXPECT_EQ(nothing.nuls, 5u);
    EXPECT_EQ(nothing.textBytes, 0u);
    EXPECT_EQ(readAll("\xEF\xBB\xBF", "UTF-8").textBytes, 0u);
}

TEST(QVText2DocxTextReadingTest, LinesAcrossBlocksAndCharacterSets)
{
    // A CRLF split by the end of the first block is one line end.
    std::string bytes(QVText2DocxLineReader::kBlockBytes - 1, 'x');
    bytes += "\r\ny\n";
    ReadResult r = readAll(bytes, "UTF-8");
    ASSERT_EQ(r.paragraphs.size(), 8u); // 65,535 x in six full paragraphs and one short one, y
    EXPECT_EQ(r.paragraphs[6].text.size(), (QVText2DocxLineReader::kBlockBytes - 1) % 10023);
    EXPECT_EQ(r.paragraphs[7].text, "y");

    // UTF-16 with NUL characters, CRLF and a mark; the NULs are dropped like NUL bytes.
    const std::string utf16 = encode(
        std::string("\xEF\xBB\xBFZ\xC3\xBCrich\r\n") + std::string(1, '\0') + "end\n", "UTF-16BE");
    r = readAll(utf16, "UTF-16BE");
    EXPECT_EQ(r.paragraphs, (std::vector<Paragraph>{{"Z\xC3\xBCrich", false}, {"end", false}}));
    EXPECT_EQ(r.nuls, 1u);

    // Windows-1250 decoded on the way.
    r = readAll("\x9A\x9E\n", "WINDOWS-1250");
    EXPECT_EQ(r.paragraphs, (std::vector<Paragraph>{{"\xC5\xA1\xC5\xBE", false}}));
}
