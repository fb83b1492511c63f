// One spreadsheet page of many runs through the row and column layout alone and through the
// whole sheet build (layout, string items, cells, rows, columns, alignment, numbers, shared
// strings and styles). The layout compares runs with each other, so its time can grow with the
// square of the run count: 2,000 runs are a dense printed table, 20,000 the worst page worth
// planning for, 5,000 shows the curve between them. Two page shapes: a table of 40 columns as a
// page parser leaves it, one run per cell in content order, numbers and words mixed (prose:0);
// lines of words at irregular left edges (prose:1).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace {

const char* const kTexts[] = {"1,234.50", "Item 17", "45%",   "2024-03-31", "Total",
                              "(12.00)",  "-5",      "North", "0.75",       "ABC-123"};
constexpr int kTextCount = static_cast<int>(std::size(kTexts));
constexpr int kColumns = 40;
constexpr float kColumnPitch = 44.0f;
constexpr float kRowPitch = 8.0f;
constexpr double kFontSize = 6.0;

// A private folder for the document's work folder, removed with its contents.
class TempFolder {
public:
    TempFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vc-bench-page-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) {
            path = buf.data();
        }
    }
    ~TempFolder()
    {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path;
};

enum PageShape { kTable = 0, kProse = 1 };

// A fresh page holding `count` runs; the caller releases it. kTable: 40 aligned columns, one
// run per cell. kProse: lines of words whose left edges follow the words' varying lengths, so
// that nearly every run starts a column of its own and the column merging has the most to do.
QVExcelPage* makePage(int count, PageShape shape, QVString* workFolder, QVExcelDocument* document)
{
    auto* page = new QVExcelPage(1, workFolder);
    page->setDocument(document);
    auto* black = new QVColor(0, 0, 0, 255);
    float proseX = 20.0f;
    int proseLine = 0;
    for (int i = 0; i < count; ++i) {
        const int row = shape == kTable ? i / kColumns : proseLine;
        const int column = i % kColumns;
        const char* text = kTexts[(row * 7 + column) % kTextCount];
        auto* run = new QVExcelRunText();
        auto* string = new QVString(-1, text);
        run->setText(string);
        string->release();
        run->runProperty->fontSize = kFontSize;
        run->runProperty->setColor(black);
        const float width = 3.0f * static_cast<float>(std::char_traits<char>::length(text));
        if (shape == kTable) {
            // Right-aligned numbers in odd columns, left-aligned words in even ones.
            const float cellLeft = 20.0f + column * kColumnPitch;
            run->xLeft = (column % 2) ? cellLeft + (kColumnPitch - 4.0f) - width : cellLeft;
        } else {
            // Words a wide gap apart, so that they stay separate runs.
            if (proseX + width > 20.0f + kColumns * kColumnPitch) {
                proseX = 20.0f + static_cast<float>((proseLine * 3) % 17);
                ++proseLine;
            }
            run->xLeft = proseX;
            proseX += width + 9.0f;
        }
        run->xRight = run->xLeft + width;
        run->Width = width;
        run->yBase = 30.0f + static_cast<float>(shape == kTable ? row : proseLine) * kRowPitch;
        run->yTop = run->yBase - static_cast<float>(kFontSize) * 0.8f;
        run->yBottom = run->yBase + static_cast<float>(kFontSize) * 0.2f;
        run->pdfScanIndex = i;
        page->allRunTextArray->addObject(run);
        run->release();
    }
    black->release();
    return page;
}

// Runs either the layout alone or the whole sheet build on a fresh page per iteration; making
// the page and the document is not timed.
void runPage(benchmark::State& state, bool wholeSheet)
{
    const int count = static_cast<int>(state.range(0));
    const PageShape shape = static_cast<PageShape>(state.range(1));
    const QVExcelOptionValues options{QVPDF2ExcelOptions()};
    TempFolder temp;
    QVAutoReleasePoolScope pool;
    const std::string dest = temp.path + "/page.xlsx";
    QVString* format = new QVString(-1, "xlsx");
    QVString* destination = new QVString(-1, dest.c_str());
    long long rows = 0, columns = 0, kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* document = new QVExcelDocument(format, destination, 1, options);
        QVExcelPage* page = makePage(count, shape, document->workFolder(), document);
        state.ResumeTiming();
        if (wholeSheet) {
            page->createPageSheet();
        } else {
            page->layoutAllRunTexts();
        }
        state.PauseTiming();
        rows = page->sheetRows->count();
        columns = page->sheetColumns->count();
        kept = page->allRunTextArray->count();
        page->release();
        document->removeWorkFolder();
        document->release();
        state.ResumeTiming();
    }
    destination->release();
    format->release();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["runs_after_layout"] = static_cast<double>(kept);
    if (wholeSheet) {
        state.counters["sheet_rows"] = static_cast<double>(rows);
        state.counters["sheet_columns"] = static_cast<double>(columns);
    }
}

void BM_PageLayout(benchmark::State& state)
{
    runPage(state, false);
}
BENCHMARK(BM_PageLayout)
    ->ArgNames({"runs", "prose"})
    ->ArgsProduct({{2000, 5000, 20000}, {kTable, kProse}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

void BM_PageSheet(benchmark::State& state)
{
    runPage(state, true);
}
BENCHMARK(BM_PageSheet)
    ->ArgNames({"runs", "prose"})
    ->ArgsProduct({{2000, 5000, 20000}, {kTable, kProse}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
