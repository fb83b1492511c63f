// Flate decoding through the stream interface (getBlock and getChar) against zlib's own
// inflate of the same data, in the same run. The data is a few MB of generated content-stream
// text, compressed at zlib's default level; the "Samples" pair runs on noisy image rows that
// compress poorly, where nearly every symbol is a literal; the "Png" pair on the rows of a
// grey 300-dpi scan filtered by the PNG row filters (predictor 15), as a scan wrapped in a PDF
// holds them: zlib's inflate followed by undoing the filters row by row beside FlateStream
// with its predictor.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/streams/FlateStream.h"
#include "pdf/streams/MemStream.h"

namespace {

constexpr size_t kTextSize = 8u << 20;

struct Data {
    std::string text;
    std::string compressed;

    explicit Data(bool samples)
    {
        if (samples) {
            makeSamples();
        } else {
            makeText();
        }
        uLongf n = compressBound(static_cast<uLong>(text.size()));
        compressed.resize(n);
        compress2(reinterpret_cast<Bytef*>(compressed.data()), &n,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  Z_DEFAULT_COMPRESSION);
        compressed.resize(n);
    }

    void makeText()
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
    }

    // Gradient rows of 1536 bytes with three bits of noise.
    void makeSamples()
    {
        unsigned x = 7;
        for (unsigned row = 0; text.size() < kTextSize; ++row) {
            for (unsigned col = 0; col < 1536; ++col) {
                x = x * 1103515245u + 12345u;
                text.push_back(static_cast<char>((row / 4 + col / 3 + ((x >> 20) & 7)) & 0xff));
            }
        }
    }
};

// A grey scan's rows, 2480 pixels wide: white paper with light specks and dark strokes, each
// row PNG-filtered by one of the five row types in turn. text holds the filtered rows (a type
// byte before each), pixels the page itself.
struct PngData {
    static constexpr int kColumns = 2480;
    static constexpr int kRows = 1200;
    std::string filtered;
    std::string pixels;
    std::string compressed;

    PngData()
    {
        unsigned x = 11;
        std::string prev(kColumns, '\0');
        for (int row = 0; row < kRows; ++row) {
            std::string cur(kColumns, '\0');
            for (int col = 0; col < kColumns; ++col) {
                x = x * 1103515245u + 12345u;
                const bool stroke = (row / 9) % 4 == 1 && (col / 7 + row / 3) % 5 < 2;
                const bool speck = (x >> 16) % 97 == 0;
                const int v = stroke ? 40 + int((x >> 24) & 31) : speck ? 200 : 255;
                cur[col] = static_cast<char>(v);
            }
            const int type = row % 5;
            filtered.push_back(static_cast<char>(type));
            for (int i = 0; i < kColumns; ++i) {
                const int a = i > 0 ? static_cast<unsigned char>(cur[i - 1]) : 0;
                const int b = static_cast<unsigned char>(prev[i]);
                const int c = i > 0 ? static_cast<unsigned char>(prev[i - 1]) : 0;
                const int predicted[] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
                filtered.push_back(
                    static_cast<char>(static_cast<unsigned char>(cur[i]) - predicted[type]));
            }
            pixels += cur;
            prev = cur;
        }
        uLongf n = compressBound(static_cast<uLong>(filtered.size()));
        compressed.resize(n);
        compress2(reinterpret_cast<Bytef*>(compressed.data()), &n,
                  reinterpret_cast<const Bytef*>(filtered.data()),
                  static_cast<uLong>(filtered.size()), Z_DEFAULT_COMPRESSION);
        compressed.resize(n);
    }

    static int paeth(int a, int b, int c)
    {
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
};

const PngData& pngData()
{
    static const PngData d;
    return d;
}

const Data& data()
{
    static const Data d(false);
    return d;
}

const Data& samples()
{
    static const Data d(true);
    return d;
}

void zlibInflate(benchmark::State& state, const Data& d)
{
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

void flateGetBlock(benchmark::State& state, const Data& d)
{
    std::string enc = d.compressed;
    std::vector<char> buf(static_cast<size_t>(state.range(0)));
    FlateStream fl(new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), nullptr), 1, 1,
                   1, 8);
    // Once, untimed: the bytes themselves, not only their number, are zlib's.
    fl.reset();
    std::string whole;
    for (int n; (n = fl.getBlock(buf.data(), static_cast<int>(buf.size()))) > 0;) {
        whole.append(buf.data(), static_cast<size_t>(n));
    }
    if (whole != d.text) {
        state.SkipWithError("FlateStream decoded wrong bytes");
        return;
    }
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

void BM_ZlibInflate(benchmark::State& state)
{
    zlibInflate(state, data());
}

void BM_FlateGetBlock(benchmark::State& state)
{
    flateGetBlock(state, data());
}

void BM_ZlibInflateSamples(benchmark::State& state)
{
    zlibInflate(state, samples());
}

void BM_FlateGetBlockSamples(benchmark::State& state)
{
    flateGetBlock(state, samples());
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

// The peer: zlib's inflate of the whole data, then the PNG row filters undone as a plain loop
// over each row, one pixel to the left and the row above.
void BM_ZlibInflatePng(benchmark::State& state)
{
    const PngData& d = pngData();
    std::vector<unsigned char> filtered(d.filtered.size());
    std::vector<unsigned char> out(d.pixels.size());
    for (auto _ : state) {
        uLongf n = static_cast<uLongf>(filtered.size());
        uncompress(filtered.data(), &n, reinterpret_cast<const Bytef*>(d.compressed.data()),
                   static_cast<uLong>(d.compressed.size()));
        const unsigned char* in = filtered.data();
        for (int row = 0; row < PngData::kRows; ++row) {
            const int type = *in++;
            unsigned char* cur = out.data() + size_t(row) * PngData::kColumns;
            const unsigned char* up = row > 0 ? cur - PngData::kColumns : nullptr;
            for (int i = 0; i < PngData::kColumns; ++i) {
                const int a = i > 0 ? cur[i - 1] : 0;
                const int b = up != nullptr ? up[i] : 0;
                const int c = i > 0 && up != nullptr ? up[i - 1] : 0;
                const int predicted = type == 1   ? a
                                      : type == 2 ? b
                                      : type == 3 ? (a + b) / 2
                                      : type == 4 ? PngData::paeth(a, b, c)
                                                  : 0;
                cur[i] = static_cast<unsigned char>(in[i] + predicted);
            }
            in += PngData::kColumns;
        }
        benchmark::DoNotOptimize(out.data());
        if (std::memcmp(out.data(), d.pixels.data(), out.size()) != 0) {
            state.SkipWithError("zlib and the loop decoded wrong pixels");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(d.pixels.size()));
    state.counters["compressed"] = static_cast<double>(d.compressed.size());
}

// FlateStream with predictor 15 read by rows, as the image reader reads a scan.
void BM_FlateGetBlockPng(benchmark::State& state)
{
    const PngData& d = pngData();
    std::string enc = d.compressed;
    std::vector<char> row(PngData::kColumns);
    FlateStream fl(new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), nullptr), 15,
                   PngData::kColumns, 1, 8);
    for (auto _ : state) {
        fl.reset();
        std::string whole;
        whole.reserve(d.pixels.size());
        int n;
        while ((n = fl.getBlock(row.data(), static_cast<int>(row.size()))) > 0) {
            whole.append(row.data(), static_cast<size_t>(n));
        }
        if (whole != d.pixels) {
            state.SkipWithError("FlateStream decoded wrong pixels");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(d.pixels.size()));
}

} // namespace

BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateGetBlock)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateGetChar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateGetBlockSamples)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflatePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateGetBlockPng)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
