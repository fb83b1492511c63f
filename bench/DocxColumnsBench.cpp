// Column analysis and paragraph building on lines from the word-processing page parser: a
// generated 1,583-point page of 400 lines in 4 columns, and the first N pages (default 50) of
// Debian's R reference manual (r-doc-pdf), beside `mutool draw -F stext` of the same pages in
// the same run. The pages are parsed and their runs gathered into lines by baseline outside the
// timed part; the timed part is the column analysis in the layout's calling order and one
// paragraph per column group (best of five). Peak resident sizes: this process (parser and
// analysis together) and mutool's.
//
//   bench_docx_columns [--file PDF] [--pages N]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextColumn.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/config/GlobalParams.h"
#include "platform/paths/QVPlatformPaths.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"
#include "tests/support/PdfBuilder.h"

namespace {

struct Measure {
    bool ok = false;
    double wall = 0;
    long maxRssKB = 0;
};

// argv in a fresh process, output discarded.
Measure spawnMeasured(std::vector<std::string> args)
{
    std::string ignored;
    const BenchProcess p = benchRunProcess(std::move(args), ignored, 0);
    Measure m;
    m.ok = p.ok;
    m.wall = p.wall;
    m.maxRssKB = p.maxRssKB;
    return m;
}

// A 1,224 × 1,583-point page of 4 columns of 100 lines each, drawn column by column.
std::string fourColumnPage()
{
    std::string content;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 100; ++r) {
            char show[160];
            std::snprintf(show, sizeof show,
                          "BT /F1 10 Tf %d %d Td (column %d line %d of the long page) Tj ET\n",
                          40 + c * 300, 1560 - r * 15, c + 1, r + 1);
            content += show;
        }
    }
    return testsupport::pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1224 1583] /Resources << /Font << /F1 5 0 "
         "R >> >> /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// mutool on the pages; run before this process grows, since a spawned child's peak resident
// size starts from what it shared with its parent.
Measure peerOf(const std::string& path, int pages)
{
    return spawnMeasured({"mutool", "draw", "-q", "-F", "stext", "-o", "/dev/null", path,
                          "1-" + std::to_string(pages)});
}

// The analysis of one page's lines; answers the number of paragraphs built.
int64_t analyse(QVArray* lines)
{
    QVDocxRunTextColumn* column = QVDocxRunTextColumn::CreateRunTextColumn(lines, true);
    column->createColumGroup();
    column->optimizeColumnSpaces();
    column->createColumGroup();
    column->optimizeColumnGroups();
    int64_t paragraphs = 0;
    const QVDocx_SectPr sectPr = QVDocxUtilities::defaultSectPropertyHidden();
    for (int64_t g = 0; g < column->columnGroupArray->count(); ++g) {
        QVArray* group = column->columnGroupArray->objectAtIndexAs<QVArray>(g);
        const QVRect frame = QVDocxRunTextLine::FrameOfLineArray(group);
        auto* paragraph =
            new QVDocxParagraph(group, 0, frame.size.height, 0, frame, QVDocx_PPr_JC_Left, sectPr);
        ++paragraphs;
        paragraph->release();
    }
    column->release();
    return paragraphs;
}

struct PageLines {
    QVArray* lines = nullptr;
    int64_t count = 0;
};

// Times the analysis of every page's lines, best of five; the lines are rebuilt from the
// parser's runs before every round because the analysis changes runs in place.
void timePages(const char* title, const std::string& path, int pages, const Measure& peer)
{
    QVAutoReleasePoolScope pool;
    QVString* file = new QVString(-1, path.c_str());
    XPDFDocument doc(file, nullptr, nullptr, nullptr);
    file->release();
    double best = 1e9;
    int64_t lineCount = 0;
    int64_t paragraphs = 0;
    for (int round = 0; round < 5; ++round) {
        std::vector<QVDocxPDFPageParser*> parsers;
        std::vector<QVArray*> pageLines;
        lineCount = 0;
        for (int p = 1; p <= pages; ++p) {
            auto* parser = new QVDocxPDFPageParser(nullptr, nullptr);
            parser->convertPDFPage(doc.getPage(p), p, true, true, true);
            QVArray* lines = parser->docxPage() != nullptr
                                 ? docxtest::newLinesOfRuns(parser->docxPage()->allRunTextArray)
                                 : new QVArray();
            lineCount += lines->count();
            parsers.push_back(parser);
            pageLines.push_back(lines);
        }
        paragraphs = 0;
        const double start = benchNow();
        for (QVArray* lines : pageLines) {
            paragraphs += analyse(lines);
        }
        best = std::min(best, benchNow() - start);
        for (QVArray* lines : pageLines) {
            lines->release();
        }
        for (QVDocxPDFPageParser* parser : parsers) {
            delete parser;
        }
    }
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-44s %9.4f s  %6lld lines  %5lld groups  rss_MB %.1f (parser included)\n", title,
                best, static_cast<long long>(lineCount), static_cast<long long>(paragraphs),
                usage.ru_maxrss / 1024.0);
    std::printf("%-44s %9.4f s  rss_MB %.1f %s\n", "  mutool draw -F stext, same pages", peer.wall,
                peer.maxRssKB / 1024.0, peer.ok ? "" : "FAILED");
}

} // namespace

int main(int argc, char** argv)
{
    std::string file = benchReferenceManual();
    int pages = 50;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc) {
            file = argv[++i];
        } else if (std::strcmp(argv[i], "--pages") == 0 && i + 1 < argc) {
            pages = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_docx_columns [--file PDF] [--pages N]\n");
            return 2;
        }
    }
    const std::string cmap =
        qv_platform_resource_root() + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile";
    GlobalParams::XPDFSetupGlobalParams(cmap.c_str());

    const std::string generated = "/tmp/vc-bench-docx-columns-" + std::to_string(getpid()) + ".pdf";
    {
        std::ofstream out(generated, std::ios::binary);
        out << fourColumnPage();
    }
    if (file.empty()) {
        std::fprintf(stderr, "refman.pdf not found (r-doc-pdf); pass --file\n");
        return 1;
    }
    const Measure generatedPeer = peerOf(generated, 1);
    const Measure manualPeer = peerOf(file, pages);
    timePages("1,583-point page, 400 lines in 4 columns", generated, 1, generatedPeer);
    std::remove(generated.c_str());
    timePages(("refman.pdf, first " + std::to_string(pages) + " pages").c_str(), file, pages,
              manualPeer);
    return 0;
}
