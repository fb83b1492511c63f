// JBIG2 page decoding: a 300 dpi A4 page coded as one template-0 generic region with TPGDON, and
// a text region of a few thousand symbol instances, each decoded by JBIG2Stream and, in the
// same run, by libjbig2dec in process. The data comes from the tests' encoder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <jbig2.h>
}

#include "pdf/streams/MemStream.h"
#include "pdf/streams/jbig2/JBIG2Stream.h"
#include "tests/pdf/streams/jbig2/Jbig2TestEncoder.h"

using namespace jbig2test;

namespace {

constexpr int kPageW = 2480, kPageH = 3508;

const std::string& genericPage()
{
    static const std::string page = [] {
        Bits pic = testPicture(kPageW, kPageH, 1);
        return segment(0, 48, pageInfo(kPageW, kPageH)) +
               segment(1, 38, genericRegionData(pic, 0, 0, 0, 0, true));
    }();
    return page;
}

const std::string& textPage()
{
    static const std::string page = [] {
        std::vector<Bits> syms;
        for (int i = 0; i < 64; ++i) {
            syms.push_back(testPicture(8 + i % 9, 12 + i % 3 * 4, static_cast<unsigned>(i + 100)));
        }
        std::stable_sort(syms.begin(), syms.end(),
                         [](const Bits& a, const Bits& b) { return a.h < b.h; });
        std::vector<Instance> inst;
        for (int line = 0; line < 60; ++line) {
            for (int k = 0; k < 70; ++k) {
                inst.push_back({(line * 7 + k) % 64, 40 + k * 33, 60 + line * 56});
            }
        }
        return segment(0, 48, pageInfo(kPageW, kPageH)) + segment(1, 0, symbolDictData(syms, 0)) +
               segment(2, 6, textRegionData(syms, inst, kPageW, kPageH, 1, 0), {1});
    }();
    return page;
}

void decodeOurs(benchmark::State& state, const std::string& data)
{
    std::string copy = data;
    for (auto _ : state) {
        Object none;
        JBIG2Stream* s = new JBIG2Stream(
            new MemStream(copy.data(), 0, static_cast<unsigned>(copy.size()), nullptr), &none);
        s->reset();
        char buf[4096];
        size_t total = 0;
        int n;
        while ((n = s->getBlock(buf, sizeof(buf))) > 0) {
            total += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(total);
        delete s;
    }
}

void decodePeer(benchmark::State& state, const std::string& data)
{
    for (auto _ : state) {
        Jbig2Ctx* ctx = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, nullptr, nullptr);
        jbig2_data_in(ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        jbig2_complete_page(ctx);
        Jbig2Image* image = jbig2_page_out(ctx);
        benchmark::DoNotOptimize(image);
        if (image) {
            jbig2_release_page(ctx, image);
        }
        jbig2_ctx_free(ctx);
    }
}

void BM_GenericA4_Ours(benchmark::State& state)
{
    decodeOurs(state, genericPage());
}
void BM_GenericA4_Jbig2dec(benchmark::State& state)
{
    decodePeer(state, genericPage());
}
void BM_TextA4_Ours(benchmark::State& state)
{
    decodeOurs(state, textPage());
}
void BM_TextA4_Jbig2dec(benchmark::State& state)
{
    decodePeer(state, textPage());
}

} // namespace

BENCHMARK(BM_GenericA4_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenericA4_Jbig2dec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextA4_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextA4_Jbig2dec)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
