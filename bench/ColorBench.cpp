// Image colour maps over a 4-megapixel image (2048 x 2048, one byte per sample as ImageStream
// delivers rows) through DeviceRGB, Indexed, Separation with a sampled tint transform and
// DeviceCMYK, to RGB bytes; and evaluation of sampled and PostScript functions with changing
// inputs (so the one-entry cache never answers). "RawRGBBytes" is the floor: the same bytes
// copied by a plain loop, with no map at all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/streams/MemStream.h"

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 2048;

Object* parseText(const std::string& text, Object* obj)
{
    std::string buf = text;
    Lexer* lexer = new Lexer(
        nullptr, new MemStream(buf.data(), 0, static_cast<unsigned>(buf.size()), nullptr));
    Parser parser(nullptr, lexer, 0);
    return parser.getObj(obj);
}

// Stream data lives as long as the program.
Object* makeStream(const std::string& dict, const std::string& data, Object* obj)
{
    static std::vector<std::unique_ptr<std::string>> pool;
    pool.push_back(std::make_unique<std::string>(data));
    Object d;
    parseText(dict, &d);
    return obj->initStream(
        new MemStream(pool.back()->data(), 0, static_cast<unsigned>(data.size()), &d));
}

std::vector<unsigned char> samples(int comps)
{
    std::vector<unsigned char> v(static_cast<size_t>(kWidth) * kHeight * comps);
    unsigned x = 12345;
    for (unsigned char& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 24);
    }
    return v;
}

std::string sampledTintTable()
{
    std::string t;
    for (int i = 0; i < 256; ++i) {
        t += static_cast<char>(i / 4);
        t += static_cast<char>(255 - i);
        t += static_cast<char>(i);
        t += static_cast<char>(i / 2);
    }
    return t;
}

GfxColorSpace* space(const std::string& text)
{
    if (text == "Separation") {
        Object arr, v;
        arr.initArray(nullptr);
        arr.arrayAdd(v.initName("Separation"));
        arr.arrayAdd(v.initName("Spot"));
        arr.arrayAdd(v.initName("DeviceCMYK"));
        makeStream("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [256] "
                   "/BitsPerSample 8 >>",
                   sampledTintTable(), &v);
        arr.arrayAdd(&v);
        GfxColorSpace* cs = GfxColorSpace::parse(&arr);
        arr.free();
        return cs;
    }
    Object obj;
    parseText(text, &obj);
    GfxColorSpace* cs = GfxColorSpace::parse(&obj);
    obj.free();
    return cs;
}

void mapImage(benchmark::State& state, const std::string& spaceText, int comps)
{
    std::vector<unsigned char> in = samples(comps);
    std::vector<unsigned char> out(static_cast<size_t>(kWidth) * 3);
    Object decode;
    decode.initNull();
    GfxImageColorMap map(8, &decode, space(spaceText));
    if (!map.isOk()) {
        state.SkipWithError("colour map not ok");
        return;
    }
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            map.getRGBByteLine(in.data() + static_cast<size_t>(y) * kWidth * comps, out.data(),
                               kWidth);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_MapDeviceRGB(benchmark::State& state)
{
    mapImage(state, "/DeviceRGB", 3);
}
void BM_MapIndexed(benchmark::State& state)
{
    std::string palette = "<";
    for (int i = 0; i < 256; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "%02X%02X%02X", i, 255 - i, (i * 7) & 255);
        palette += hex;
    }
    mapImage(state, "[/Indexed /DeviceRGB 255 " + palette + ">]", 1);
}
void BM_MapSeparationSampledTint(benchmark::State& state)
{
    mapImage(state, "Separation", 1);
}
void BM_MapDeviceCMYK(benchmark::State& state)
{
    mapImage(state, "/DeviceCMYK", 4);
}

void BM_RawRGBBytes(benchmark::State& state)
{
    std::vector<unsigned char> in = samples(3);
    std::vector<unsigned char> out(static_cast<size_t>(kWidth) * 3);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(out.data(), in.data() + static_cast<size_t>(y) * kWidth * 3, out.size());
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void evalFunction(benchmark::State& state, Function* f, int inputs)
{
    if (!f) {
        state.SkipWithError("function refused");
        return;
    }
    double in[funcMaxInputs] = {}, out[funcMaxOutputs] = {};
    double x = 0;
    for (auto _ : state) {
        x += 0.000123;
        if (x > 1) {
            x -= 1;
        }
        for (int i = 0; i < inputs; ++i) {
            in[i] = x * (i + 1) * 0.5;
        }
        f->transform(in, out);
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed(state.iterations());
    delete f;
}

void BM_SampledFunction2In3Out(benchmark::State& state)
{
    std::string table;
    for (int i = 0; i < 16 * 16 * 3; ++i) {
        table += static_cast<char>((i * 37) & 255);
    }
    Object obj;
    makeStream("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [16 16] "
               "/BitsPerSample 8 >>",
               table, &obj);
    Function* f = Function::parse(&obj);
    obj.free();
    evalFunction(state, f, 2);
}

void BM_PostScriptFunction1In3Out(benchmark::State& state)
{
    Object obj;
    makeStream("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1] >>",
               "{ dup 0.5 gt { dup mul } { 1 exch sub } ifelse dup 0.3 mul exch dup 0.7 mul "
               "exch 2 index add 2 div }",
               &obj);
    Function* f = Function::parse(&obj);
    obj.free();
    evalFunction(state, f, 1);
}

} // namespace

BENCHMARK(BM_RawRGBBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapDeviceRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapSeparationSampledTint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapDeviceCMYK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampledFunction2In3Out);
BENCHMARK(BM_PostScriptFunction1In3Out);

BENCHMARK_MAIN();
