// pdf-inspect render: a page drawn by the engine's renderer into a PNG or PPM file, its usage
// errors; and the page scanner's events (pdf-inspect scan and text) over every fixture, which
// must stay what they were before the interpreter learned to serve a renderer.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/document/crypto/Crypto.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

namespace {

const std::string kVector = std::string(VC_FIXTURES_DIR) + "/render/vector.pdf";

TEST(PdfInspectRender, WritesThePageAsPngAndPpm)
{
    testsupport::TempFolder folder("vc-inspect-render");
    ASSERT_TRUE(folder.ok());
    // Page 6 is 216 x 144 points turned a quarter: 300 x 450 pixels at 150 dpi.
    RunResult png = run({kTool, "render", kVector, "6", "--dpi", "150", "-o", folder / "p.png"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "");
    const std::string bytes = readFile(folder / "p.png");
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        return (unsigned(static_cast<unsigned char>(bytes[at])) << 24) |
               (unsigned(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               unsigned(static_cast<unsigned char>(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), 300u);
    EXPECT_EQ(be32(20), 450u);

    RunResult ppm = run({kTool, "render", kVector, "7", "--aliased", "-o", folder / "p.ppm"});
    ASSERT_EQ(ppm.status, 0) << ppm.err;
    // The crop box [36 36 180 108] at 72 dpi: 144 x 72, its centre red.
    const std::string image = readFile(folder / "p.ppm");
    const std::string header = "P6\n144 72\n255\n";
    ASSERT_EQ(image.substr(0, header.size()), header);
    const size_t centre = header.size() + (size_t(36) * 144 + 72) * 3;
    EXPECT_EQ(image.substr(centre, 3), std::string("\xff\x00\x00", 3));
}

struct BadRender {
    const char* name;
    std::vector<std::string> args;
    int status;
};

void PrintTo(const BadRender& c, std::ostream* os)
{
    *os << c.name;
}

class PdfInspectRenderErrors : public ::testing::TestWithParam<BadRender> { };

TEST_P(PdfInspectRenderErrors, ExitsWithItsStatus)
{
    const BadRender& c = GetParam();
    std::vector<std::string> args = {kTool};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
}

const BadRender kBadRenders[] = {
    {"NoOutput", {"render", kVector, "1"}, 2},
    {"DpiZero", {"render", kVector, "1", "--dpi", "0", "-o", "/dev/null"}, 2},
    {"DpiNotANumber", {"render", kVector, "1", "--dpi", "x", "-o", "/dev/null"}, 2},
    {"OutputTwice", {"render", kVector, "1", "-o", "a.png", "-o", "b.png"}, 2},
    {"RenderOptionOnScan", {"scan", kVector, "1", "--aliased"}, 2},
    {"PageMissing", {"render", kVector, "9", "-o", "/dev/null"}, 1},
    {"OutputNotWritable", {"render", kVector, "1", "-o", "/nonexistent/folder/p.png"}, 1},
};

INSTANTIATE_TEST_SUITE_P(Calls, PdfInspectRenderErrors, ::testing::ValuesIn(kBadRenders),
                         [](const auto& info) { return std::string(info.param.name); });

// One line of the recorded scanner events: file, page, command, exit status, SHA-256.
struct RecordedEvents {
    std::string file;
    std::string page;
    std::string command;
    int status = 0;
    std::string digest;
};

std::vector<RecordedEvents> recordedEvents()
{
    std::vector<RecordedEvents> out;
    std::ifstream in(std::string(VC_FIXTURES_DIR) + "/render/scan-events.sha256");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        RecordedEvents e;
        if (std::getline(fields, e.file, '\t') && std::getline(fields, e.page, '\t') &&
            std::getline(fields, e.command, '\t') && (fields >> e.status >> e.digest)) {
            out.push_back(e);
        }
    }
    return out;
}

std::string sha256Hex(const std::string& bytes)
{
    unsigned char digest[32];
    sha256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

TEST(PdfInspectScanEvents, RecordedListCoversEveryFixture)
{
    // The list was made by make_scan_hashes.py with pdf-inspect as it was before the wider
    // dispatch; it must not silently lose its lines.
    EXPECT_GE(recordedEvents().size(), 400u);
}

// Each pdf-inspect run costs about a second under the sanitizers, so the test replays the
// fixtures whose pages reach every part of the dispatch (paths and clips, patterns, shadings,
// forms and annotations, Type 3 and composite text, images of every filter); the whole list
// is replayed by make_scan_hashes.py --check.
const char* const kReplayed[] = {
    "scan/paths.pdf",
    "text/text.pdf",
    "forms/reportlab-form.pdf",
    "fonts/objects/type3.pdf",
    "fonts/objects/cid-truetype-identity-h.pdf",
    "jbig2/text-globals.pdf",
    "jpx/rgb8.pdf",
    "xlsx-e2e/ruled.pdf",
    "hostile/forms-fan-out.pdf",
    "xlsx-e2e/rotated.pdf",
};

class PdfInspectScanEvents : public ::testing::TestWithParam<const char*> { };

TEST_P(PdfInspectScanEvents, StayWhatTheyWere)
{
    int replayed = 0;
    for (const RecordedEvents& e : recordedEvents()) {
        if (e.file != GetParam() || e.page != "1") {
            continue;
        }
        ++replayed;
        RunResult r = run({kTool, e.command, std::string(VC_FIXTURES_DIR) + "/" + e.file, e.page});
        EXPECT_EQ(r.status, e.status) << e.command;
        EXPECT_EQ(sha256Hex(r.out), e.digest) << e.command;
    }
    EXPECT_EQ(replayed, 2);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PdfInspectScanEvents, ::testing::ValuesIn(kReplayed));

} // namespace
