// Small hostile files through the whole conversion, in process through the engine's wrapper as
// the desktop program and vellumcore-cli drive it: each one ends within a bounded time, and
// where a page meets a work limit the conversion still succeeds, the page's progress says which
// limit ended the page, and the text the page showed before it stays in the workbook. Some also run
// through vellumcore-cli itself. The fixtures and their generator are in tests/fixtures/hostile/.
// Damaged and encrypted files go through vellumcore-cli to DOCX and TXT, and every DOCX they
// give opens in python3-docx and in LibreOffice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "facade/QVPDF2AllConverterWrapper.h"
#include "pdf/document/base/Error.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tests/tools/convert/ConvertTestSupport.h"
#include "xlsx/runs/QVExcelCellText.h"

namespace {

// These catch runaway work, not slowness: each case but one takes well under a second alone, and
// without its limit a case runs for minutes or for ever. A sanitizer build on a shared two-core
// machine with every test program running at once is several times slower than alone.
constexpr std::chrono::seconds kBound(30);
// Parsing a six-megabyte array takes seconds under the sanitizers, and the conversion opens the
// document once per worker.
constexpr std::chrono::seconds kHugeArrayBound(60);
// So does inflating and reading a nine-megabyte string, before the page's budget stops its
// characters.
constexpr std::chrono::seconds kHugeStringBound(60);
// Three hundred clips of 612 rectangles each are three megabytes of content to parse and keep.
constexpr std::chrono::seconds kManyClipsBound(60);
// Sixteen pages of 512 MiB each, drawn and written one at a time.
constexpr std::chrono::seconds kSixteenBigPagesBound(3600);
// Page images of an image of 4,000 x 4,000 samples: decoding it once takes seconds under the
// sanitizers (drawn 50 times without keeping it, minutes).
constexpr std::chrono::seconds kLargeImageBound(60);
// How long a case may run before the test gives up on it and cancels the conversion.
constexpr std::chrono::seconds kGiveUp(120);

// The reader's messages while a conversion runs; they come from the page workers.
class MessageLog {
public:
    MessageLog() { setErrorCallback(&MessageLog::record, this); }
    ~MessageLog() { setErrorCallback(nullptr, nullptr); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    std::vector<std::string> matching(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const std::string& m : messages_) {
            if (m.find(part) != std::string::npos) {
                out.push_back(m);
            }
        }
        return out;
    }

private:
    static void record(void* data, ErrorCategory, int, char* msg)
    {
        MessageLog* log = static_cast<MessageLog*>(data);
        std::lock_guard<std::mutex> lock(log->mutex_);
        log->messages_.push_back(msg);
    }

    std::mutex mutex_;
    std::vector<std::string> messages_;
};

struct Outcome {
    bool finished = false;
    bool ok = false;
    std::string message;
    // What the progress events said besides the counts, one entry per page that said something.
    std::vector<std::string> pageMessages;
    std::chrono::steady_clock::duration elapsed{};
};

// Converts the first page of pdf to an XLSX workbook at dest through the wrapper.
Outcome convert(const std::string& pdf, const std::string& dest)
{
    QVMainQueue queue;
    QVPDF2AllConverterWrapper wrapper(&queue);
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    wrapper.convertPDFAtPath(
        pdf, std::nullopt, {1}, "xlsx", dest, nullptr, true, nullptr,
        [&outcome](long, long, bool, const std::string& message) {
            if (!message.empty()) {
                outcome.pageMessages.push_back(message);
            }
        },
        nullptr,
        [&outcome, start](bool ok, const std::string& message) {
            outcome.finished = true;
            outcome.ok = ok;
            outcome.message = message;
            outcome.elapsed = std::chrono::steady_clock::now() - start;
        });
    if (!queue.runUntil([&] { return outcome.finished; }, kGiveUp)) {
        // The wrapper may only go once its conversion has ended.
        wrapper.cancelConversion();
        queue.runUntil([&] { return outcome.finished; }, kGiveUp);
        outcome.elapsed = std::chrono::steady_clock::now() - start;
        outcome.finished = false;
    }
    return outcome;
}

// The texts of the workbook's shared strings.
std::vector<std::string> sharedStrings(const std::string& xlsx)
{
    const std::string xml = run({"unzip", "-p", xlsx, "xl/sharedStrings.xml"}).out;
    std::vector<std::string> texts;
    // Every <t> or <t attributes> element; a regular expression would recurse once per byte.
    for (size_t at = xml.find("<t"); at != std::string::npos; at = xml.find("<t", at + 2)) {
        const char next = at + 2 < xml.size() ? xml[at + 2] : '\0';
        const size_t open = xml.find('>', at);
        const size_t close = xml.find("</t>", at);
        if ((next == '>' || next == ' ') && open != std::string::npos &&
            close != std::string::npos && open < close) {
            texts.push_back(xml.substr(open + 1, close - open - 1));
        }
    }
    return texts;
}

bool holds(const std::vector<std::string>& texts, const std::string& text)
{
    for (const std::string& t : texts) {
        if (t == text) {
            return true;
        }
    }
    return false;
}

std::string longString()
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    while (out.size() < 49152) {
        out += letters;
    }
    return out.substr(0, 49152);
}

// The note of a budget that ended page 1: "stopped <done>, the page's <budget>; ...".
std::string limitMessage(const std::string& done, const std::string& budget)
{
    return "Page 1: stopped " + done + ", the page's " + budget +
           "; the rest of the page is left out.";
}

struct HostileCase {
    const char* name;
    const char* file;
    std::chrono::seconds bound;
    // False where only the time and a clean end matter (the page tree decides the rest).
    bool converts;
    std::string message;            // the limit that ends page 1, or empty for none
    std::vector<std::string> kept;  // texts the workbook holds
    std::vector<std::string> after; // texts past the limit, which it does not hold
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<HostileCase> hostileCases()
{
    return {
        {"FormsFanningOut",
         "forms-fan-out.pdf",
         kBound,
         true,
         limitMessage("after 1000 forms drawn inside forms drawn again",
                      "budget of repeated forms"),
         {"Kept before the forms"},
         {"After the forms"}},
        // Longer than a cell holds: the cell keeps its start.
        {"OneLongString",
         "long-string.pdf",
         kBound,
         true,
         "",
         {longString().substr(0, QVExcelCellText::kMaxCharacters)},
         {}},
        {"MillionUnmatchedSaves",
         "unmatched-q.pdf",
         kBound,
         true,
         limitMessage("at 10000 graphics states saved at once", "budget of saved states"),
         {"Kept before the saves"},
         {"After the saves"}},
        // One string far longer than a page: its characters past the page's budget are not
        // shown, and the cell keeps what a cell holds.
        {"MillionCharactersAt100Points",
         "xlsx-longrun-100pt-1m-hang.pdf",
         kBound,
         true,
         limitMessage("after " + std::to_string(kGfxMaxCodesPerString) +
                          " text codes in one string",
                      "budget of one string"),
         {std::string(QVExcelCellText::kMaxCharacters, 'A')},
         {}},
        {"NineMegabyteString",
         "xlsx-long-string-9m-oom.pdf",
         kHugeStringBound,
         true,
         limitMessage("after " + std::to_string(kGfxMaxCodesPerString) +
                          " text codes in one string",
                      "budget of one string"),
         {std::string(QVExcelCellText::kMaxCharacters, 'A')},
         {}},
        {"KidsListingTheirOwnNode", "kids-self.pdf", kBound, false, "", {}, {}},
        {"KidsNamingOnePageAMillionTimes", "kids-repeat.pdf", kHugeArrayBound, false, "", {}, {}},
        // Held once each, the clips fit the page's budget: the text after them is kept.
        {"ThreeHundredNestedClipsKept",
         "scan-clip-accumulate-300.pdf",
         kManyClipsBound,
         true,
         "",
         {"Hostile"},
         {}},
    };
}

class HostileFilesTest : public ::testing::TestWithParam<HostileCase> { };

TEST_P(HostileFilesTest, EndsInBoundedTimeKeepingWhatCameBeforeTheLimit)
{
    const HostileCase& c = GetParam();
    convtest::TempDir dir;
    const std::string dest = dir.file("out.xlsx");
    MessageLog log;
    const Outcome outcome = convert(convtest::fixture("hostile", c.file), dest);
    ASSERT_TRUE(outcome.finished) << "still running after " << kGiveUp.count() << " s";
    EXPECT_LT(outcome.elapsed, c.bound)
        << std::chrono::duration_cast<std::chrono::milliseconds>(outcome.elapsed).count() << " ms";
    if (!c.converts) {
        return;
    }
    ASSERT_TRUE(outcome.ok) << outcome.message;
    // Told once to the reader's messages, and with the page's progress where the user sees it.
    const std::vector<std::string> expected =
        c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
    EXPECT_EQ(log.matching("the rest of the page is left out"), expected);
    EXPECT_EQ(outcome.pageMessages, expected);
    const std::vector<std::string> texts = sharedStrings(dest);
    for (const std::string& text : c.kept) {
        EXPECT_TRUE(holds(texts, text)) << text.substr(0, 40);
    }
    for (const std::string& text : c.after) {
        EXPECT_FALSE(holds(texts, text)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFilesTest, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

// The same files through vellumcore-cli itself, to a workbook and to page images, as a user
// runs them: each run ends in time with its output and without a sanitizer report.
struct CliCase {
    const char* name; // a name starting with DISABLED_ runs only when asked for
    const char* file;
    std::vector<std::string> format; // the format options
    const char* output;              // the --out name in a fresh folder
    std::chrono::seconds bound;
};

void PrintTo(const CliCase& c, std::ostream* os)
{
    *os << c.name;
}

const CliCase kCliCases[] = {
    {"NestedClipsToXlsx",
     "scan-clip-accumulate-300.pdf",
     {"--format", "xlsx"},
     "out.xlsx",
     kManyClipsBound},
    // Its strips fade to an empty clip within a few levels, after which the renderer skips them.
    {"NestedClipsToPng",
     "scan-clip-accumulate-300.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kManyClipsBound},
    // The renderer's paths and clips.
    {"ZeroLengthDashesToPng",
     "render-dash-zero-hang.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kBound},
    {"ZeroLengthDashesToXlsx",
     "render-dash-zero-hang.pdf",
     {"--format", "xlsx"},
     "out.xlsx",
     kBound},
    {"TinyDashesToPng",
     "render-dash-cap-x100.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kBound},
    {"TinyDashesToXlsx", "render-dash-cap-x100.pdf", {"--format", "xlsx"}, "out.xlsx", kBound},
    {"ThreeThousandNestedClipsToPng",
     "render-clip-nest-3000.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kBound},
    {"ThreeThousandNestedClipsToXlsx",
     "render-clip-nest-3000.pdf",
     {"--format", "xlsx"},
     "out.xlsx",
     kBound},
    {"RoundJoinsToPng",
     "render-roundjoin-overflow-5000.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kBound},
    // Under the sanitizers a stroke of 50,000 stacked round joins overflowed agg's coverage sums.
    {"FiftyThousandRoundJoinsToPng",
     "render-roundjoin-overflow-50000.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kBound},
    // One path of 50,000 segments: its VML text is built in one buffer, not copied per segment.
    {"FiftyThousandRoundJoinsToDocx",
     "render-roundjoin-overflow-50000.pdf",
     {"--format", "docx"},
     "out.docx",
     kBound},
    {"RoundJoinsToXlsx",
     "render-roundjoin-overflow-5000.pdf",
     {"--format", "xlsx"},
     "out.xlsx",
     kBound},
    // The outline of a stroke drawn in a pattern is kept as a clip, a vertex at a time.
    {"RoundJoinsInAPatternToPng",
     "render-pattern-stroke-roundjoin.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kBound},
    {"SixteenBigPagesToXlsx", "render-big-pages-x16.pdf", {"--format", "xlsx"}, "out.xlsx", kBound},
    // Each page's pixels are 512 MiB, drawn one page at a time: two minutes in a Release build,
    // far longer under the sanitizers; run it with --gtest_also_run_disabled_tests.
    {"DISABLED_SixteenBigPagesToPng",
     "render-big-pages-x16.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kSixteenBigPagesBound},
    // Pages the renderer draws with work it keeps: one image shown 50 times, a pattern cell
    // larger than the page painted 200 times, and an image at a vanishing scale.
    {"ImageRedrawnFiftyTimesToPng",
     "render-image-redraw-50.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kLargeImageBound},
    {"ImageRedrawnFiftyTimesToXlsx",
     "render-image-redraw-50.pdf",
     {"--format", "xlsx"},
     "out.xlsx",
     kBound},
    {"PatternCellLargerThanThePageToPng",
     "render-pattern-bigcell-x200.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kBound},
    {"PatternCellLargerThanThePageToXlsx",
     "render-pattern-bigcell-x200.pdf",
     {"--format", "xlsx"},
     "out.xlsx",
     kBound},
    // Word-processing pages and slides render every pattern fill as a picture of the page.
    {"PatternCellLargerThanThePageToDocx",
     "render-pattern-bigcell-x200.pdf",
     {"--format", "docx"},
     "out.docx",
     kBound},
    {"PatternCellLargerThanThePageToPptx",
     "render-pattern-bigcell-x200.pdf",
     {"--format", "pptx"},
     "out.pptx",
     kBound},
    // Merged into one picture, the copies of one image are read and drawn once.
    {"ImageRedrawnFiftyTimesToDocx",
     "render-image-redraw-50.pdf",
     {"--format", "docx"},
     "out.docx",
     kLargeImageBound},
    {"ImageAtAVanishingScaleToPng",
     "render-image-tiny-scale-ub.pdf",
     {"--format", "png", "--dpi", "72"},
     "pages",
     kBound},
    {"ImageAtAVanishingScaleToXlsx",
     "render-image-tiny-scale-ub.pdf",
     {"--format", "xlsx"},
     "out.xlsx",
     kBound},
    // The word-processing and text roads meet the same pages.
    {"FormsFanningOutToDocx", "forms-fan-out.pdf", {"--format", "docx"}, "out.docx", kBound},
    {"FormsFanningOutToTxt", "forms-fan-out.pdf", {"--format", "txt"}, "out.txt", kBound},
    {"MillionUnmatchedSavesToDocx", "unmatched-q.pdf", {"--format", "docx"}, "out.docx", kBound},
    {"MillionCharactersAt100PointsToDocx",
     "xlsx-longrun-100pt-1m-hang.pdf",
     {"--format", "docx"},
     "out.docx",
     kBound},
    {"MillionCharactersAt100PointsToTxt",
     "xlsx-longrun-100pt-1m-hang.pdf",
     {"--format", "txt"},
     "out.txt",
     kBound},
    {"NineMegabyteStringToDocx",
     "xlsx-long-string-9m-oom.pdf",
     {"--format", "docx"},
     "out.docx",
     kHugeStringBound},
    {"ThreeHundredNestedClipsToDocx",
     "scan-clip-accumulate-300.pdf",
     {"--format", "docx"},
     "out.docx",
     kManyClipsBound},
    {"ThreeHundredNestedClipsToTxt",
     "scan-clip-accumulate-300.pdf",
     {"--format", "txt"},
     "out.txt",
     kManyClipsBound},
    {"KidsNamingOnePageAMillionTimesToDocx",
     "kids-repeat.pdf",
     {"--format", "docx"},
     "out.docx",
     kHugeArrayBound},
    {"ZeroLengthDashesToDocx",
     "render-dash-zero-hang.pdf",
     {"--format", "docx"},
     "out.docx",
     kBound},
};

class HostileCliTest : public ::testing::TestWithParam<CliCase> { };

TEST_P(HostileCliTest, EndsInBoundedTimeWithItsOutputAndNoSanitizerReport)
{
    const CliCase& c = GetParam();
    convtest::TempDir dir;
    const std::string out = dir.file(c.output);
    std::vector<std::string> args = {std::string(VC_BIN_DIR) + "/vellumcore-cli", "convert",
                                     convtest::fixture("hostile", c.file)};
    args.insert(args.end(), c.format.begin(), c.format.end());
    args.insert(args.end(), {"--out", out});
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run(args);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(out)) << out;
    EXPECT_LT(elapsed, c.bound)
        << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileCliTest, ::testing::ValuesIn(kCliCases),
                         [](const ::testing::TestParamInfo<CliCase>& info) {
                             return std::string(info.param.name);
                         });

// Damaged and encrypted files through vellumcore-cli to DOCX and to TXT: the right exit status
// and last line, and an output only for a success.
struct WordCase {
    const char* name;
    const char* folder;
    const char* file;
    std::vector<std::string> extra;
    int status;
    const char* message; // the last line of standard error of a failure
    // Lines of the pages the reader gets back, which the text output holds.
    std::vector<std::string> kept = {};
};

std::string damagedLine(int page)
{
    return "Page " + std::to_string(page) + " line 0 of the damaged fixture";
}

const char* const kCannotOpen = "The PDF document cannot be opened.";

const WordCase kWordCases[] = {
    // Damaged files the reader repairs, and ones it must refuse.
    {"CutAt40Percent", "damaged", "classic-cut-40pct.pdf", {}, 0, ""},
    {"ObjStmCutMidToken", "damaged", "objstm-cut-mid-token.pdf", {}, 0, ""},
    {"CorruptFlate",
     "damaged",
     "objstm-corrupt-flate.pdf",
     {},
     0,
     "",
     {damagedLine(1), damagedLine(2), damagedLine(3)}},
    // The first page's content is gone; the pages after it still convert.
    {"ZeroedContent",
     "damaged",
     "classic-zeroed-content.pdf",
     {},
     0,
     "",
     {damagedLine(2), damagedLine(3)}},
    {"OffsetsShifted",
     "damaged",
     "classic-offsets-shifted.pdf",
     {},
     0,
     "",
     {damagedLine(1), damagedLine(2), damagedLine(3)}},
    {"JunkBeforeHeader",
     "damaged",
     "objstm-junk-before-header.pdf",
     {},
     0,
     "",
     {damagedLine(1), damagedLine(3)}},
    {"StartxrefMissing",
     "damaged",
     "classic-startxref-missing.pdf",
     {},
     0,
     "",
     {damagedLine(1), damagedLine(3)}},
    {"CutHeader", "damaged", "classic-cut-header.pdf", {}, 1, kCannotOpen},
    {"ZeroedPageTree", "damaged", "objstm-zeroed-page-tree.pdf", {}, 1, kCannotOpen},
    // Encrypted files: opened with the user or the owner password or an empty user password,
    // refused without a password or with a wrong one.
    {"Aes256R6User", "xref", "aes-256-r6.pdf", {"--password", "user-pw"}, 0, "", {"Hello xref"}},
    {"Rc440Owner", "xref", "rc4-40.pdf", {"--password", "owner-pw"}, 0, "", {"Hello xref"}},
    {"Aes256R5EmptyUser", "xref", "aes-256-r5-empty-user.pdf", {}, 0, "", {"Hello xref"}},
    {"Aes256R6NoPassword", "xref", "aes-256-r6.pdf", {}, 1, kCannotOpen},
    {"Aes128WrongPassword", "xref", "aes-128.pdf", {"--password", "not-the-pw"}, 1, kCannotOpen},
};

struct WordRun {
    const WordCase* c;
    const char* format;
};

void PrintTo(const WordRun& r, std::ostream* os)
{
    *os << r.c->name << " " << r.format;
}

std::vector<WordRun> wordRuns()
{
    std::vector<WordRun> out;
    for (const WordCase& c : kWordCases) {
        for (const char* format : {"docx", "txt"}) {
            out.push_back({&c, format});
        }
    }
    return out;
}

// The text of a TXT output with the zero bytes of a UTF-16 encoding left out: the texts looked
// for are ASCII.
std::string asciiText(const std::string& path)
{
    std::string text;
    for (char ch : readFile(path)) {
        if (ch != '\0') {
            text += ch;
        }
    }
    return text;
}

const convert::Conversion& convertWord(const WordRun& r)
{
    return convert::convertOnce(fixture(r.c->folder, r.c->file), r.format,
                                std::string("word-") + r.c->name + "." + r.format, r.c->extra);
}

bool sanitizerQuiet(const std::string& err)
{
    return err.find("Sanitizer") == std::string::npos &&
           err.find("runtime error") == std::string::npos;
}

class HostileWordTest : public ::testing::TestWithParam<WordRun> { };

TEST_P(HostileWordTest, EndsWithTheRightStatusAndAnOutputOnlyOnSuccess)
{
    const WordRun& r = GetParam();
    const convert::Conversion& conv = convertWord(r);
    EXPECT_TRUE(sanitizerQuiet(conv.run.err)) << conv.run.err;
    ASSERT_EQ(conv.run.status, r.c->status) << conv.run.err;
    if (r.c->status == 0) {
        ASSERT_TRUE(std::filesystem::is_regular_file(conv.output)) << conv.output;
        EXPECT_TRUE(convert::isProgressLine(convert::lastLine(conv.run.err))) << conv.run.err;
        if (std::string(r.format) == "txt") {
            const std::string text = asciiText(conv.output);
            for (const std::string& line : r.c->kept) {
                EXPECT_NE(text.find(line), std::string::npos) << line;
            }
        }
    } else {
        EXPECT_EQ(convert::lastLine(conv.run.err), r.c->message) << conv.run.err;
        EXPECT_FALSE(std::filesystem::exists(conv.output));
    }
    // Passwords are never printed.
    for (size_t i = 0; i + 1 < r.c->extra.size(); ++i) {
        if (r.c->extra[i] == "--password") {
            EXPECT_EQ(conv.run.err.find(r.c->extra[i + 1]), std::string::npos);
            EXPECT_EQ(conv.run.out.find(r.c->extra[i + 1]), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileWordTest, ::testing::ValuesIn(wordRuns()),
                         [](const ::testing::TestParamInfo<WordRun>& info) {
                             return std::string(info.param.c->name) + "To" +
                                    (std::string(info.param.format) == "docx" ? "Docx" : "Txt");
                         });

// Every DOCX the damaged and encrypted files gave, read by python3-docx in one process and
// written to text by LibreOffice in one start (judged by the files it wrote: soffice exits 0
// even when it could not load its input).
TEST(HostileWordOutputs, EveryDocxOpensInPython3DocxAndLibreOffice)
{
    std::vector<std::string> documents;
    for (const WordRun& r : wordRuns()) {
        if (r.c->status == 0 && std::string(r.format) == "docx") {
            const convert::Conversion& conv = convertWord(r);
            ASSERT_EQ(conv.run.status, 0) << r.c->name << ": " << conv.run.err;
            documents.push_back(conv.output);
        }
    }
    std::vector<std::string> args = {
        convert::kPython, "-c",
        "import sys, docx\n"
        "for path in sys.argv[1:]:\n"
        "    document = docx.Document(path)\n"
        "    print(len(document.paragraphs), len(document.sections))\n"};
    args.insert(args.end(), documents.begin(), documents.end());
    const RunResult read = run(args);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(convert::lines(read.out).size(), documents.size()) << read.out;

    convtest::TempDir dir;
    const std::string texts = dir.file("texts");
    std::vector<std::string> office = {
        "soffice",      "-env:UserInstallation=file://" + dir.file("profile"),
        "--headless",   "--norestore",
        "--convert-to", "txt:Text (encoded):UTF8",
        "--outdir",     texts};
    office.insert(office.end(), documents.begin(), documents.end());
    run(office);
    for (const std::string& document : documents) {
        const std::string stem = std::filesystem::path(document).stem().string();
        EXPECT_TRUE(std::filesystem::is_regular_file(texts + "/" + stem + ".txt")) << document;
    }
}

} // namespace
