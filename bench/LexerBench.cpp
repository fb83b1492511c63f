// Throughput of the PDF lexer and parser over a large generated content stream.
#include <benchmark/benchmark.h>

#include <string>

#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/streams/MemStream.h"

namespace {

// About 8 MB of page content in the usual operator mix: text, paths, colours, arrays,
// inline dictionaries, literal and hex strings, comments.
const std::string& contentStream()
{
    static const std::string data = [] {
        std::string s;
        s.reserve(8u << 20);
        int i = 0;
        while (s.size() < (8u << 20)) {
            s += "q 0.5 0 0 0.5 72 ";
            s += std::to_string(720 - i % 700);
            s += " cm BT /F1 12 Tf 1 0 0 1 100.25 700.5 Tm (Hello, world \\(";
            s += std::to_string(i);
            s += "\\)) Tj [(A) -120 (B) 33.5 (C)] TJ ET\n";
            s += "0.2 0.4 0.6 rg 10 10 200 100 re f 1 w 0 0 m 612 792 l S Q\n";
            s += "/P <</MCID ";
            s += std::to_string(i);
            s += " /Alt <48656c6c6f>>> BDC EMC % a comment line\n";
            ++i;
        }
        return s;
    }();
    return data;
}

void BM_LexerTokens(benchmark::State& state)
{
    const std::string& data = contentStream();
    long long tokens = 0;
    for (auto _ : state) {
        Lexer lexer(nullptr, new MemStream(const_cast<char*>(data.data()), 0,
                                           static_cast<unsigned int>(data.size()), nullptr));
        Object obj;
        while (!lexer.getObj(&obj)->isEOF()) {
            ++tokens;
            obj.free();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
    state.counters["tokens/s"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LexerTokens)->Unit(benchmark::kMillisecond);

void BM_ParserObjects(benchmark::State& state)
{
    const std::string& data = contentStream();
    long long objects = 0;
    for (auto _ : state) {
        Parser parser(
            nullptr,
            new Lexer(nullptr, new MemStream(const_cast<char*>(data.data()), 0,
                                             static_cast<unsigned int>(data.size()), nullptr)),
            0);
        Object obj;
        while (!parser.getObj(&obj)->isEOF()) {
            ++objects;
            obj.free();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParserObjects)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
