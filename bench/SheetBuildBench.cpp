// The sheet build of one page from string items the layout has already numbered: cells, rows,
// columns, alignment, number recognition, shared strings and styles. A table of 40 columns, a
// single column as long as a whole table (every cell's edges are compared with the column's
// others) and a page of spans that cross each other (the crossing removal).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/sheet/QVExcelSheetBuilder.h"

namespace {

const char* const kTexts[] = {"1,234.50", "Item 17", "45%",   "2024-03-31", "Total",
                              "(12.00)",  "-5",      "North", "0.75",       "ABC-123"};
constexpr int kTextCount = static_cast<int>(std::size(kTexts));

class TempFolder {
public:
    TempFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vc-bench-sheet-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path = pattern;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty()) {
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path;
};

// A new list of numbered items, one run each; ragged widths so that columns mix edges.
QVArray* newItems(int rows, int columns, int rowSpanEvery)
{
    auto* items = new QVArray();
    auto* font = new QVString(-1, "Helvetica");
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const int n = r * 31 + c * 7;
            auto* run = new QVExcelRunText();
            auto* text = new QVString(-1, kTexts[n % kTextCount]);
            run->setText(text);
            text->release();
            run->runProperty->setFontName(font);
            run->runProperty->fontSize = 6.0;
            run->xLeft = 20.0f + 44.0f * static_cast<float>(c - 1) + static_cast<float>(n % 5);
            run->xRight = run->xLeft + 20.0f + static_cast<float>(n % 17);
            run->yTop = 8.0f * static_cast<float>(r);
            run->yBottom = run->yTop + 6.0f;
            run->rowIndex = r;
            run->columnIndex = c;
            if (rowSpanEvery > 0 && n % rowSpanEvery == 0) {
                run->rowSpan = 1 + n % 3;
                run->columnSpan = 1 + n % 2;
            }
            auto* item = new QVExcelStringItem();
            item->rowIndex = r;
            item->columnIndex = c;
            item->addRunText(run);
            run->release();
            items->addObject(item);
            item->release();
        }
    }
    font->release();
    return items;
}

void buildPages(benchmark::State& state, int rows, int columns, int rowSpanEvery)
{
    QVAutoReleasePoolScope pool;
    TempFolder folder;
    const QVExcelOptionValues options{QVPDF2ExcelOptions()};
    auto* destination = new QVString(-1, (folder.path + "/out.xlsx").c_str());
    auto* document = new QVExcelDocument(nullptr, destination, 1, options);
    destination->release();
    for (auto _ : state) {
        state.PauseTiming();
        QVArray* items = newItems(rows, columns, rowSpanEvery);
        auto* page = new QVExcelPage(1, document->workFolder());
        page->setDocument(document);
        state.ResumeTiming();
        page->buildSheet(items);
        benchmark::DoNotOptimize(page->sheetRows->count());
        state.PauseTiming();
        page->release();
        items->release();
        // Written entries are released, so the table does not grow over the iterations.
        document->sharedStrings()->writeInOrderIfReady();
        state.ResumeTiming();
    }
    state.counters["cells"] = rows * columns;
    document->removeWorkFolder();
    document->release();
}

void BM_SheetTable(benchmark::State& state)
{
    buildPages(state, static_cast<int>(state.range(0)) / 40, 40, 0);
}
BENCHMARK(BM_SheetTable)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SheetOneColumn(benchmark::State& state)
{
    buildPages(state, static_cast<int>(state.range(0)), 1, 0);
}
BENCHMARK(BM_SheetOneColumn)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Every seventh cell spans one or two further rows and columns, so spans cross each other.
void BM_SheetCrossingSpans(benchmark::State& state)
{
    buildPages(state, static_cast<int>(state.range(0)) / 40, 40, 7);
}
BENCHMARK(BM_SheetCrossingSpans)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
