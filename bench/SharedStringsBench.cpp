// Throughput of the shared-string table as a conversion uses it: pages of text cells collected
// in batches, each batch streamed into xl/sharedStrings.xml as a page merge does, the part
// ended at the close. One cell in ten is rich text of two runs in different colours. Building
// the items is left out of the timing; reported as cells per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

// Times the path from ready-made string items to a finished shared-strings part on disk. For each
// page the timer stops while newPage builds a fresh array through newRun, then runs while the
// table collects the array and gets a chance to write. A table lives for one iteration and takes
// its calls in a fixed order: begin, collect and write for each page, end, release. The font name
// and the two colours are created once and shared by the runs of all pages, so cells differ mainly
// in their text.
constexpr int kCellsPerPage = 1000;

// An empty TMPDIR counts as unset and gives /tmp. The process id keeps two benchmark processes
// running at once out of each other's folder.
std::string benchFolder()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/vc-sst-bench-" + std::to_string(getpid());
}

// The caller must release the returned run. The local text is released here once the run has been
// given it; name and color stay the caller's to release.
QVExcelRunText* newRun(QVString* name, const char* text, QVColor* color)
{
    auto* run = new QVExcelRunText();
    auto* runText = new QVString(-1, text);
    run->setText(runText);
    runText->release();
    run->runProperty->setFontName(name);
    run->runProperty->setFamilyName(name);
    run->runProperty->setColor(color);
    run->xLeft = 10.0f;
    run->xRight = 60.0f;
    return run;
}

// One page of items, owned by the caller.
QVArray* newPage(int page, QVString* name, QVColor* black, QVColor* red)
{
    auto* items = new QVArray(kCellsPerPage);
    char text[64];
    for (int i = 0; i < kCellsPerPage; ++i) {
        auto* item = new QVExcelStringItem();
        // Two int values of full length give at most 41 characters, so the text fits the buffer
        // uncut.
        std::snprintf(text, sizeof(text), "Cell text %d of page %d", i, page);
        QVExcelRunText* run = newRun(name, text, black);
        item->addRunText(run);
        run->release();
        if (i % 10 == 0) {
            QVExcelRunText* second = newRun(name, "total", red);
            second->xLeft = 70.0f;
            item->addRunText(second);
            second->release();
        }
        items->addObject(item);
        item->release();
    }
    return items;
}

void BM_SharedStringsPart(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    // Whole pages only: 100000 gives 100 pages, and an argument under 1000 would give none. The
    // item count after the loop is taken from pages, not cells, so it matches what was built.
    const int pages = cells / kCellsPerPage;
    QVAutoReleasePoolScope pool;
    const QVExcelOptionValues options{QVPDF2ExcelOptions()};
    const std::string folder = benchFolder();
    auto* folderText = new QVString(-1, folder.c_str());
    auto* name = new QVString(-1, "Calibri");
    auto* black = new QVColor(0.0f, 0.0f, 0.0f, 1.0f);
    auto* red = new QVColor(1.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        auto* strings = new QVExcelSharedStrings(folderText, options);
        strings->writeStringItemsBegin();
        for (int page = 0; page < pages; ++page) {
            state.PauseTiming();
            QVArray* items = newPage(page, name, black, red);
            state.ResumeTiming();
            strings->collectStringItemsFromArray(items);
            // Runs with the clock on, so any freeing this release causes is part of the measured
            // time.
            items->release();
            strings->writeInOrderIfReady();
        }
        if (!strings->writeStringItemsEnd()) {
            state.SkipWithError("the shared strings part could not be written");
        }
        strings->release();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pages) * kCellsPerPage);
    std::error_code ignored;
    // The size has to be read before the folder is removed below.
    state.counters["part_bytes"] =
        static_cast<double>(std::filesystem::file_size(folder + "/xl/sharedStrings.xml", ignored));
    std::filesystem::remove_all(folder, ignored);
    red->release();
    black->release();
    name->release();
    folderText->release();
}

BENCHMARK(BM_SharedStringsPart)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
