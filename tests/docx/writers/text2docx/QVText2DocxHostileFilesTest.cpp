// Hostile text files replayed through vellumcore-cli text2docx as a user runs it (fixtures in
// tests/fixtures/hostile/, kept as they came): NUL bytes keep the text around them with a
// warning, UTF-16 big-endian without a mark is read as such, 100 KB of empty lines are as many
// empty paragraphs, and a file of nothing but NULs fails without touching an earlier output.
// Each run meets a generous time bound that only runaway work would break.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kHostile = std::string(VC_FIXTURES_DIR) + "/hostile/";
// Seconds; the sanitizer build, on a loaded machine.
constexpr double kRunawayBound = 60.0;

// The w:t texts of a main part, and its number of paragraphs.
std::vector<std::string> texts(const std::string& xml)
{
    std::vector<std::string> found;
    for (size_t at = xml.find("<w:t>"); at != std::string::npos; at = xml.find("<w:t>", at)) {
        at += 5;
        found.push_back(xml.substr(at, xml.find("</w:t>", at) - at));
    }
    return found;
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(QVText2DocxHostileFilesTest, ReplayThroughTheCommand)
{
    testsupport::TempFolder folder("text2docx-hostile");
    const std::string nulsOnly = folder.file("nuls-only.txt");
    {
        FILE* f = fopen(nulsOnly.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string zeros(4096, '\0');
        fwrite(zeros.data(), 1, zeros.size(), f);
        fclose(f);
    }
    const std::vector<std::string> hello(1000, "Hello");
    struct Case {
        std::string input;
        int status;
        std::string err; // a text standard error must hold
        std::vector<std::string> texts;
        size_t paragraphs;
    } cases[] = {
        {kHostile + "text2docx-nul.txt",
         0,
         "Warning: 4 NUL bytes were dropped from " + kHostile + "text2docx-nul.txt",
         {"first partsecond part after NUL", "next line", "last"},
         4},
        {kHostile + "text2docx-utf16be-nobom.txt", 0, "", hello, 1000},
        {kHostile + "text2docx-empty-lines-100k.txt", 0, "", {}, 100000},
        {nulsOnly,
         1,
         "No text could be read from " + nulsOnly + ": it holds only NUL bytes",
         {},
         0},
    };
    for (const Case& c : cases) {
        const std::string out = folder.file("out.docx");
        // An earlier output: replaced by a success, kept by a failure.
        {
            FILE* f = fopen(out.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fputs("earlier", f);
            fclose(f);
        }
        const auto start = std::chrono::steady_clock::now();
        const testsupport::RunResult run =
            testsupport::runProgram({VC_CLI_PATH, "text2docx", c.input, "--out", out});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), kRunawayBound) << c.input;
        EXPECT_EQ(run.status, c.status) << c.input << ": " << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.input << ": " << run.err;
        if (c.status != 0) {
            EXPECT_EQ(testsupport::readFile(out), "earlier") << c.input;
            continue;
        }
        const std::string xml =
            testsupport::runProgram({"unzip", "-p", out, "word/document.xml"}).out;
        EXPECT_EQ(texts(xml), c.texts) << c.input;
        EXPECT_EQ(count(xml, "<w:p>"), c.paragraphs) << c.input;
    }
}
