// Throughput of the streaming XML writer on a worksheet-shaped part: rows of cells, each with
// a formatted reference, a type attribute and a formatted value. Reported as elements written
// per second (start tags and empty elements).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Writes whole XML files through the streaming writer and divides the elements started by the time
// taken. One benchmark nests many small formatted elements, the other repeats one text full of
// characters that need escaping. Both take their path from here, reuse it in every iteration and
// delete the file when the loop is over; the process id in the name keeps parallel processes
// apart. The element totals are kept by hand beside the write calls, so a change to the written
// structure needs the same change in the count.
std::string benchPath()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/qv-xml-bench-" +
           std::to_string(getpid()) + ".xml";
}

void BM_WorksheetPart(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const int columns = 10;
    const std::string path = benchPath();
    QVString* pathString = new QVString(-1L, path.c_str());
    int64_t elements = 0;
    for (auto _ : state) {
        // A new writer for each iteration puts opening, finishing and releasing the file inside
        // the measured time.
        QVXMLFileWriter* w = new QVXMLFileWriter(pathString, true);
        w->setPrefix("r", QVPDFOpenXMLNameSpace::nameSpace_r());
        w->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
        w->writeStartElement("worksheet");
        w->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());
        w->writeStartElement("sheetData");
        // Counts worksheet and sheetData. With 1 for each row and 2 for each of its 10 cells, 1000
        // rows make 2 + 1000 * 21 = 21,002 elements per iteration.
        elements += 2;
        for (int r = 1; r <= rows; ++r) {
            w->writeStartElement("row");
            w->writeAttributeFormat("r", "%d", r);
            ++elements;
            for (int c = 0; c < columns; ++c) {
                w->writeStartElement("c");
                // The column letter is a single character, which holds for up to 26 columns. For r
                // = 3 and c = 4 the cell is E3, its type is "s" and its value is 3 * 1.5 + 4,
                // written as 8.50.
                w->writeAttributeFormat("r", "%c%d", 'A' + c, r);
                w->writeAttribute("t", c % 2 ? "n" : "s");
                w->writeStartElement("v");
                w->writeCharactersFormat("%0.2f", r * 1.5 + c);
                w->writeEndElement();
                w->writeEndElement();
                elements += 2;
            }
            w->writeEndElement();
        }
        if (!w->writeEndDocument()) {
            state.SkipWithError("the part could not be written");
        }
        w->release();
    }
    pathString->release();
    std::remove(path.c_str());
    // The total covers all iterations, and kIsRate divides it by the measured time of the whole
    // run.
    state.counters["elements"] =
        benchmark::Counter(static_cast<double>(elements), benchmark::Counter::kIsRate);
}

void BM_EscapedText(benchmark::State& state)
{
    const std::string path = benchPath();
    QVString* pathString = new QVString(-1L, path.c_str());
    // Holds an ampersand, both angle brackets, double quotes and a three-byte UTF-8 character, so
    // markup escaping and multi-byte text are met in every call.
    const char* text = "Revenue & costs <2024> \"net\" \xE2\x82\xAC 1,234.50 in the third quarter";
    int64_t elements = 0;
    for (auto _ : state) {
        QVXMLFileWriter* w = new QVXMLFileWriter(pathString, true);
        w->setPrefix("w", QVPDFOpenXMLNameSpace::nameSpace_w());
        w->writeStartElementWithNamespace(QVPDFOpenXMLNameSpace::nameSpace_w(), "body");
        for (int i = 0; i < 10000; ++i) {
            w->writeStartElementWithNamespace(QVPDFOpenXMLNameSpace::nameSpace_w(), "t");
            w->writeAttribute("xml:space", "preserve");
            w->writeCharacters(text);
            w->writeEndElement();
        }
        // One body and 10,000 t elements; attributes and text are not counted.
        elements += 10001;
        w->writeEndDocument();
        w->release();
    }
    pathString->release();
    std::remove(path.c_str());
    state.counters["elements"] =
        benchmark::Counter(static_cast<double>(elements), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_WorksheetPart)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EscapedText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
