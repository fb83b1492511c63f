// Spreadsheet model speed: number recognition over a mixed column of cell texts (cells per
// second, with strtod over the same texts as the floor of reading a number at all), and
// writing the shared strings and styles of 1,000,000 cells the way page workers build them.
#include <benchmark/benchmark.h>

#include <unistd.h>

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
#include "xlsx/numbers/QVExcelNumber.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/styles/QVExcelStyle.h"

namespace {

// A column as statements and price lists have them: amounts, currencies, percentages, dates,
// codes and words.
const char* const kColumn[] = {
    "1,234.50", "(1,234)", "$ 12.5",       "007",         "12.5%",        "45",
    "0.50",     "-5",      "Description",  "2024-03-31",  "5€",           "100 €",
    "USD 100",  "(12%)",   "1,234,567.89", "Total",       "3.14159",      "12 345,67",
    "ABC-123",  "0.00",    "-$1,000.00",   "Page 1 of 3", "123456789012", "1234567890123456",
};
constexpr int kColumnSize = static_cast<int>(std::size(kColumn));

// The option values of a default record with this thousands-separator setting.
QVExcelOptionValues optionsWithSeparator(int separator)
{
    QVPDF2ExcelOptions options;
    options.thousandSeparator = separator;
    return QVExcelOptionValues(options);
}

std::vector<QVExcelRunText*> makeRuns()
{
    std::vector<QVExcelRunText*> runs;
    auto* black = new QVColor(0, 0, 0, 255);
    for (const char* text : kColumn) {
        auto* run = new QVExcelRunText();
        auto* string = new QVString(-1, text);
        run->setText(string);
        string->release();
        run->runProperty->setColor(black);
        runs.push_back(run);
    }
    black->release();
    return runs;
}

// Separator setting 1 is ",", 0 detects the separators of every text.
void BM_NumberRecognition(benchmark::State& state)
{
    const QVExcelOptionValues options = optionsWithSeparator(static_cast<int>(state.range(0)));
    std::vector<QVExcelRunText*> runs = makeRuns();
    int64_t numbers = 0;
    for (auto _ : state) {
        for (QVExcelRunText* run : runs) {
            auto* number = new QVExcelNumber(run, options);
            numbers += number->isNumber;
            number->release();
        }
    }
    benchmark::DoNotOptimize(numbers);
    for (QVExcelRunText* run : runs) {
        run->release();
    }
    state.counters["cells/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kColumnSize, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NumberRecognition)->Arg(1)->Arg(0);

// The floor: the C library reading the same texts as numbers, without deciding anything.
void BM_StrtodPeer(benchmark::State& state)
{
    double sum = 0;
    for (auto _ : state) {
        for (const char* text : kColumn) {
            sum += std::strtod(text, nullptr);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["cells/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kColumnSize, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StrtodPeer);

std::string benchFolder()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/vc-xlsx-bench-" +
           std::to_string(getpid());
}

// 1,000,000 cells in pages of 1,000: every cell is recognised, text cells go to the shared
// strings and get a text format, numbers get a number format; each page's entries are streamed
// out, and the styles part is written at the end.
void BM_SharedStringsAndStyles(benchmark::State& state)
{
    constexpr int kCells = 1000000;
    constexpr int kPage = 1000;
    const QVExcelOptionValues options = optionsWithSeparator(1);
    const std::string folder = benchFolder();
    std::filesystem::create_directories(folder);
    auto* folderText = new QVString(-1, folder.c_str());
    QVColor* palette[4] = {new QVColor(0, 0, 0, 255), new QVColor(255, 255, 255, 255),
                           new QVColor(0, 0, 255, 255), new QVColor(255, 0, 0, 255)};
    for (auto _ : state) {
        QVAutoReleasePoolScope pool;
        auto* destination = new QVString("%s/book.xlsx", folder.c_str());
        auto* document = new QVExcelDocument(nullptr, destination, 1, options);
        destination->release();
        auto* strings = new QVExcelSharedStrings(folderText, options);
        strings->writeStringItemsBegin();
        for (int page = 0; page < kCells / kPage; ++page) {
            QVAutoReleasePoolScope pagePool;
            auto* items = new QVArray();
            for (int i = 0; i < kPage; ++i) {
                const int cell = page * kPage + i;
                auto* run = new QVExcelRunText();
                auto* text = new QVString("%s %d", kColumn[cell % kColumnSize], cell % 97);
                run->setText(cell % 3 == 0 ? text : _QVStringFromChar(kColumn[cell % kColumnSize]));
                text->release();
                run->runProperty->fontSize = 8 + cell % 7;
                run->runProperty->bold = cell % 5 == 0;
                run->runProperty->setColor(palette[cell % 4]);
                auto* item = new QVExcelStringItem();
                item->rowIndex = i / 10 + 1;
                item->columnIndex = i % 10 + 1;
                item->addRunText(run);
                auto* number = new QVExcelNumber(run, options);
                if (number->isNumber) {
                    document->collectCellStyleIndexForNumberFormat_Number(run, number, 0, 2);
                } else {
                    items->addObject(item);
                    document->collectCellStyleIndexForNumberFormat_Text(item, cell % 3);
                }
                number->release();
                item->release();
                run->release();
            }
            strings->collectStringItemsFromArray(items);
            items->release();
            strings->writeInOrderIfReady();
        }
        if (!strings->writeStringItemsEnd() ||
            !document->style()->writeAllStylesToFolder(folderText)) {
            state.SkipWithError("a part could not be written");
        }
        strings->release();
        document->release();
    }
    for (QVColor* color : palette) {
        color->release();
    }
    folderText->release();
    std::filesystem::remove_all(folder);
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCells,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SharedStringsAndStyles)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
