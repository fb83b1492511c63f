// Flate decoding through the stream interface (getBlock and getChar) against zlib's own
// inflate of the same data, in the same run. The data is a few MB of generated content-stream
// text, compressed at zlib's default level.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "pdf/streams/FlateStream.h"
#include "pdf/streams/MemStream.h"

namespace {

constexpr size_t kTextSize = 8u << 20;

struct Data {
    std::string text;
    std::string compressed;

    Data()
    {
        unsigned x = 2026;
        char line[160];
        while (text.size() < kTextSize) {
            x = x * 1103515245u + 12345u;
            int n = snprintf(line, sizeof(line),
                             "BT /F%u %u Tf %u.%u %u Td [(Row %zu)-250(cell %u)] TJ ET\n"
                             "%u %u %u %u re f q 1 0 0 1 %u %u cm /Im%u Do Q\n",
                             (x >> 28) + 1, 8 + (x >> 24) % 6, (x >> 12) % 612, (x >> 4) % 10,
                             (x >> 8) % 792, text.size() / 97, (x >> 3) % 100000, (x >> 5) % 500,
                             (x >> 7) % 700, (x >> 9) % 50, (x >> 11) % 20, (x >> 13) % 600,
                             (x >> 15) % 800, (x >> 17) % 9);
            text.append(line, static_cast<size_t>(n));
        }
        uLongf n = compressBound(static_cast<uLong>(text.size()));
        compressed.resize(n);
        compress2(reinterpret_cast<Bytef*>(compressed.data()), &n,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  Z_DEFAULT_COMPRESSION);
        compressed.resize(n);
    }
};

const Data& data()
{
    static const Data d;
    return d;
}

void BM_ZlibInflate(benchmark::State& state)
{
    const Data& d = data();
    std::vector<unsigned char> out(d.text.size());
    for (auto _ : state) {
        uLongf n = static_cast<uLongf>(out.size());
        uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(d.compressed.data()),
                   static_cast<uLong>(d.compressed.size()));
        benchmark::DoNotOptimize(out.data());
        if (n != d.text.size()) {
            state.SkipWithError("zlib decoded a wrong size");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(d.text.size()));
    state.counters["compressed"] = static_cast<double>(d.compressed.size());
    state.counters["decoded"] = static_cast<double>(d.text.size());
}

void BM_FlateGetBlock(benchmark::State& state)
{
    const Data& d = data();
    std::string enc = d.compressed;
    std::vector<char> buf(static_cast<size_t>(state.range(0)));
    FlateStream fl(new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), nullptr), 1, 1,
                   1, 8);
    for (auto _ : state) {
        fl.reset();
        size_t total = 0;
        int n;
        while ((n = fl.getBlock(buf.data(), static_cast<int>(buf.size()))) > 0) {
            total += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(buf.data());
        if (total != d.text.size()) {
            state.SkipWithError("FlateStream decoded a wrong size");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(d.text.size()));
}

void BM_FlateGetChar(benchmark::State& state)
{
    const Data& d = data();
    std::string enc = d.compressed;
    FlateStream fl(new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), nullptr), 1, 1,
                   1, 8);
    for (auto _ : state) {
        fl.reset();
        size_t total = 0;
        unsigned sum = 0;
        int c;
        while ((c = fl.getChar()) != EOF) {
            sum += static_cast<unsigned>(c);
            ++total;
        }
        benchmark::DoNotOptimize(sum);
        if (total != d.text.size()) {
            state.SkipWithError("FlateStream decoded a wrong size");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(d.text.size()));
}

} // namespace

BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateGetBlock)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateGetChar)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
