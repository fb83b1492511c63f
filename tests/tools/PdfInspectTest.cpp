#include "tests/support/FolderNames.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool haveProgram(const char* name)
{
    return run({name, "--version"}).status >= 0;
}

// A private folder for files made at test time.
class TempDir : public testsupport::TempFolder {
public:
    // Writes a file into the folder and gives its path.
    std::string write(const std::string& name, const std::string& data)
    {
        testsupport::writeFile(file(name), data);
        return file(name);
    }
};

// A one-page file whose object 4 is a stream with the given dictionary entries and data.
std::string fileWithStream(const std::string& entries, const std::string& data)
{
    const std::string objs[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(data.size()) + " " + entries + " >>\nstream\n" + data +
            "\nendstream",
    };
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < std::size(objs); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        std::snprintf(line, sizeof(line), "%010zu 00000 n \n", off);
        out += line;
    }
    out += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%EOF\n";
    return out;
}

// A zlib stream of 1 + 258 * matches zero bytes, written by hand: one fixed-code block of a
// literal 0 and then matches of length 258 at distance 1 (RFC 1950, RFC 1951 3.2.6).
std::string zeroBomb(uint32_t matches, uint64_t* decodedSize)
{
    std::string out = "\x78\x01";
    uint32_t bits = 0;
    int nBits = 0;
    auto put = [&](uint32_t value, int n) { // least significant bit first
        bits |= value << nBits;
        nBits += n;
        while (nBits >= 8) {
            out += static_cast<char>(bits & 0xff);
            bits >>= 8;
            nBits -= 8;
        }
    };
    // Huffman codes go most significant bit first.
    auto putCode = [&](uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i) {
            put((code >> i) & 1, 1);
        }
    };
    put(1, 1);        // last block
    put(1, 2);        // fixed codes
    putCode(0x30, 8); // literal 0
    for (uint32_t i = 0; i < matches; ++i) {
        putCode(0xc5, 8); // length 258 (code 285)
        putCode(0, 5);    // distance 1
    }
    putCode(0, 7); // end of block
    if (nBits > 0) {
        put(0, 8 - nBits); // to a byte boundary
    }
    *decodedSize = 1 + uint64_t(258) * matches;
    uint32_t adler = static_cast<uint32_t>(*decodedSize % 65521) << 16 | 1;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((adler >> shift) & 0xff);
    }
    return out;
}

struct StreamRun {
    int status = -1;
    uint64_t bytes = 0;
    bool allZero = true;
    long maxRssKb = 0;
};

// Runs pdf-inspect with standard output counted instead of kept, and its peak memory.
StreamRun runCounting(const std::vector<std::string>& args)
{
    StreamRun result;
    testsupport::ProgramIo io;
    io.err = "/dev/null";
    testsupport::RunningProgram program(args, io);
    std::string chunk;
    while (program.readOutChunk(chunk)) {
        result.bytes += chunk.size();
        result.allZero = result.allZero && chunk.find_first_not_of('\0') == std::string::npos;
        chunk.clear();
    }
    rusage usage = {};
    result.status = program.wait(&usage);
    result.maxRssKb = usage.ru_maxrss;
    return result;
}

std::vector<std::string> xrefFixtures()
{
    std::vector<std::string> names;
    for (const std::string& n : testsupport::namesIn(std::string(VC_FIXTURES_DIR) + "/xref")) {
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pdf") == 0) {
            names.push_back(n.substr(0, n.size() - 4));
        }
    }
    return names;
}

// The password a fixture of the xref folder needs, or "" when it opens without one.
std::string passwordFor(const std::string& name)
{
    bool encrypted = name.rfind("rc4", 0) == 0 || name.rfind("aes", 0) == 0;
    bool emptyUser = name.find("empty-user") != std::string::npos;
    return encrypted && !emptyUser ? "user-pw" : "";
}

std::vector<std::string> withPassword(std::vector<std::string> args, const std::string& pw)
{
    if (!pw.empty()) {
        args.push_back("--password");
        args.push_back(pw);
    }
    return args;
}

TEST(PdfInspectTest, InfoPrintsHeaderVersionAndEncryption)
{
    RunResult r = run({kTool, "info", fixture("docs", "garbage-prefix.pdf")});
    EXPECT_EQ(r.status, 0);
    const std::string page = "pages: 1\npage 1: media 0 0 612 792 crop 0 0 612 792 rotate 0\n";
    EXPECT_EQ(r.out, "version: 1.4\nencrypted: no\n" + page);
    r = run({kTool, "info", fixture("docs", "version-2.0.pdf")});
    EXPECT_EQ(r.out, "version: 2.0\nencrypted: no\n" + page);
    r = run({kTool, "info", fixture("xref", "aes-256-r6.pdf"), "--password", "user-pw"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 28), "version: 1.7\nencrypted: yes\n");
    EXPECT_EQ(r.err, "");
}

TEST(PdfInspectTest, InfoAgreesWithQpdfOnEveryXrefFixture)
{
    ASSERT_TRUE(haveProgram("qpdf")) << "qpdf is missing; scripts/install-deps installs it";
    int compared = 0;
    for (const std::string& name : xrefFixtures()) {
        std::string path = fixture("xref", name + ".pdf");
        std::string pw = passwordFor(name);
        RunResult check = run(withPassword({"qpdf", "--check", path}, pw));
        std::string::size_type at = check.out.find("PDF Version: ");
        RunResult mine = run(withPassword({kTool, "info", path}, pw));
        if (at == std::string::npos || check.status == 2) {
            continue; // qpdf cannot read it either
        }
        // qpdf adds " extension level N" after the header's token.
        std::string version =
            check.out.substr(at + 13, check.out.find_first_of(" \n", at + 13) - at - 13);
        bool encrypted = run(withPassword({"qpdf", "--is-encrypted", path}, pw)).status == 0;
        std::string pages = run(withPassword({"qpdf", "--show-npages", path}, pw)).out;
        ASSERT_EQ(mine.status, 0) << name << ": " << mine.err;
        EXPECT_EQ(mine.out.substr(0, mine.out.find("page 1:")),
                  "version: " + version + "\nencrypted: " + (encrypted ? "yes" : "no") +
                      "\npages: " + pages)
            << name;
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

// The page lines of mutool's "pages" output as pdf-inspect prints them.
std::string mutoolPages(const std::string& xml)
{
    std::string out;
    std::string::size_type at = 0;
    auto attr = [](const std::string& tag, const char* name) {
        std::string key = std::string(name) + "=\"";
        std::string::size_type p = tag.find(key);
        if (p == std::string::npos) {
            return std::string("?");
        }
        p += key.size();
        return tag.substr(p, tag.find('"', p) - p);
    };
    auto box = [&](const std::string& block, const char* name) {
        std::string::size_type p = block.find(std::string("<") + name + " ");
        if (p == std::string::npos) {
            return std::string("? ? ? ?");
        }
        std::string tag = block.substr(p, block.find('>', p) - p);
        return attr(tag, "l") + " " + attr(tag, "b") + " " + attr(tag, "r") + " " + attr(tag, "t");
    };
    while ((at = xml.find("<page pagenum=\"", at)) != std::string::npos) {
        std::string::size_type end = xml.find("</page>", at);
        std::string block = xml.substr(at, end - at);
        std::string tag = block.substr(0, block.find('>'));
        std::string rotate = "0";
        std::string::size_type r = block.find("<Rotate v=\"");
        if (r != std::string::npos) {
            r += 11;
            rotate = block.substr(r, block.find('"', r) - r);
        }
        // mutool leaves out a crop box equal to the media box.
        std::string media = box(block, "MediaBox");
        std::string crop =
            block.find("<CropBox ") == std::string::npos ? media : box(block, "CropBox");
        out += "page " + attr(tag, "pagenum") + ": media " + media + " crop " + crop + " rotate " +
               rotate + "\n";
        at = end;
    }
    return out;
}

TEST(PdfInspectTest, PageBoxesAgreeWithMutoolOnEveryXrefFixture)
{
    ASSERT_TRUE(haveProgram("mutool"))
        << "mutool is missing; scripts/install-deps installs mupdf-tools";
    ASSERT_TRUE(haveProgram("qpdf")) << "qpdf is missing; scripts/install-deps installs it";
    int compared = 0;
    for (const std::string& name : xrefFixtures()) {
        std::string path = fixture("xref", name + ".pdf");
        std::string pw = passwordFor(name);
        std::vector<std::string> args = {"mutool", "pages"};
        if (!pw.empty()) {
            args.push_back("-p");
            args.push_back(pw);
        }
        args.push_back(path);
        RunResult theirs = run(args);
        std::string expected = mutoolPages(theirs.out);
        if (theirs.status != 0 || expected.empty() ||
            theirs.out.find("Failed to gather information") != std::string::npos) {
            continue; // mutool cannot read it
        }
        RunResult mine = run(withPassword({kTool, "info", path}, pw));
        if (mine.status != 0 &&
            run(withPassword({"qpdf", "--show-npages", path}, pw)).status == 2) {
            continue; // mutool repairs more than we and qpdf do (truncated-half)
        }
        std::string::size_type p = mine.out.find("page 1:");
        ASSERT_NE(p, std::string::npos) << name << ": " << mine.out;
        EXPECT_EQ(mine.out.substr(p), expected) << name;
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

TEST(PdfInspectTest, StreamGivesTheDecodedBytesOfEveryXrefFixture)
{
    int compared = 0;
    for (const std::string& name : xrefFixtures()) {
        std::string objText = readFile(fixture("xref", name + ".obj"));
        if (objText.empty()) {
            continue;
        }
        std::istringstream in(objText);
        std::string num, gen;
        in >> num >> gen;
        RunResult r = run(withPassword({kTool, "stream", fixture("xref", name + ".pdf"), num, gen},
                                       passwordFor(name)));
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        // After a reconstruction the data runs up to the "endstream" line, taking its line break.
        std::string expected = readFile(fixture("xref", name + ".stream"));
        EXPECT_TRUE(r.out == expected || r.out == expected + "\n") << name << ": " << r.out;
        ++compared;
    }
    EXPECT_GT(compared, 15);
}

TEST(PdfInspectTest, StreamWritesDecodedDataAsItGoes)
{
    // About 1.3 MB of Flate data decoding to 200 MB: held whole, the output alone would add
    // 200 MB to the tool's peak; written as decoded it adds next to nothing.
    TempDir tmp;
    uint64_t size = 0;
    std::string bomb = zeroBomb(812800, &size);
    std::string file = tmp.write("bomb.pdf", fileWithStream("/Filter /FlateDecode", bomb));
    StreamRun small = runCounting({kTool, "stream", fixture("docs", "plain.pdf"), "4"});
    ASSERT_EQ(small.status, 0);
    StreamRun r = runCounting({kTool, "stream", file, "4"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.bytes, size);
    EXPECT_TRUE(r.allZero);
    EXPECT_LT(r.maxRssKb, small.maxRssKb + 64 * 1024) << "peak " << r.maxRssKb << " KB";
}

TEST(PdfInspectTest, ObjectPrintsTheObjectOrTheStreamDictionary)
{
    std::string plain = fixture("docs", "plain.pdf");
    RunResult r = run({kTool, "object", plain, "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "<< /Type /Catalog /Pages 2 0 R >>\n");
    r = run({kTool, "object", plain, "4", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "<< /Length 42 >>\nstream\n");
}

struct ExitCase {
    std::vector<std::string> args; // after the program name; "@" stands for plain.pdf
    int status;
    bool oneErrorLine;
};

TEST(PdfInspectTest, ExitStatus)
{
    const std::string plain = fixture("docs", "plain.pdf");
    TempDir tmp;
    // A stream whose filter fails: Flate data whose first block has the reserved type.
    const std::string badFlate =
        tmp.write("bad-flate.pdf", fileWithStream("/Filter /FlateDecode", "\x78\x9c\xff\xff"));
    // A stream whose filter nobody knows: reported while the stream is built, before any read.
    const std::string unknownFilter =
        tmp.write("unknown-filter.pdf", fileWithStream("/Filter /NoSuchDecode", "abc"));
    const ExitCase cases[] = {
        {{}, 2, false},
        {{"info"}, 2, false},
        {{"pages", "@"}, 2, false},
        {{"info", "@", "3"}, 2, false},
        {{"object", "@"}, 2, false},
        {{"object", "@", "x1"}, 2, false},
        {{"object", "@", "1", "0", "7"}, 2, false},
        {{"stream", "@", "4", "--password"}, 2, false},
        {{"object", "@", "99"}, 1, true},
        {{"object", "@", "1", "3"}, 1, true},
        {{"stream", "@", "1"}, 1, true},
        {{"stream", badFlate, "4"}, 1, true},
        {{"stream", unknownFilter, "4"}, 1, true},
        {{"object", unknownFilter, "4"}, 0, false},
        {{"info", fixture("docs", "missing.pdf")}, 1, true},
        {{"info", fixture("xref", "rc4-128.pdf")}, 1, true},
        {{"info", fixture("xref", "rc4-128.pdf"), "--password", "wrong"}, 1, true},
        {{"info", fixture("xref", "rc4-128.pdf"), "--password", "owner-pw"}, 0, false},
        {{"stream", "@", "4"}, 0, false},
    };
    for (const ExitCase& c : cases) {
        std::vector<std::string> args = {kTool};
        std::string shown;
        for (const std::string& a : c.args) {
            args.push_back(a == "@" ? plain : a);
            shown += " " + a;
        }
        RunResult r = run(args);
        EXPECT_EQ(r.status, c.status) << shown;
        if (c.oneErrorLine) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << ": " << r.err;
            EXPECT_EQ(r.out, "") << shown;
        }
        EXPECT_EQ(r.err.find("owner-pw"), std::string::npos) << shown;
    }
}

} // namespace
