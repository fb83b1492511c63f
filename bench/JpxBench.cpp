// JPEG 2000 decoding of a 300 dpi A4 RGB page (2480 x 3508), lossless (5/3) and lossy (9/7),
// by the engine's JPXStream and, in the same run, by libopenjp2 on the same codestreams. The
// page is encoded once by libopenjp2 at start.
#include <benchmark/benchmark.h>
#include <openjpeg.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/streams/MemStream.h"
#include "pdf/streams/jpx/JPXStream.h"

namespace {

constexpr int pageWidth = 2480;
constexpr int pageHeight = 3508;

// A memory buffer as an openjpeg stream, for writing and for reading.
struct MemBuffer {
    std::string data;
    size_t pos = 0;
};

OPJ_SIZE_T memRead(void* buf, OPJ_SIZE_T n, void* user)
{
    MemBuffer* m = static_cast<MemBuffer*>(user);
    if (m->pos >= m->data.size()) {
        return static_cast<OPJ_SIZE_T>(-1);
    }
    size_t k = std::min(n, m->data.size() - m->pos);
    std::memcpy(buf, m->data.data() + m->pos, k);
    m->pos += k;
    return k;
}

OPJ_SIZE_T memWrite(void* buf, OPJ_SIZE_T n, void* user)
{
    MemBuffer* m = static_cast<MemBuffer*>(user);
    if (m->pos + n > m->data.size()) {
        m->data.resize(m->pos + n);
    }
    std::memcpy(m->data.data() + m->pos, buf, n);
    m->pos += n;
    return n;
}

OPJ_OFF_T memSkip(OPJ_OFF_T n, void* user)
{
    MemBuffer* m = static_cast<MemBuffer*>(user);
    m->pos += static_cast<size_t>(n);
    return n;
}

OPJ_BOOL memSeek(OPJ_OFF_T n, void* user)
{
    static_cast<MemBuffer*>(user)->pos = static_cast<size_t>(n);
    return OPJ_TRUE;
}

opj_stream_t* memStream(MemBuffer* m, bool input)
{
    opj_stream_t* s = opj_stream_create(1 << 16, input ? OPJ_TRUE : OPJ_FALSE);
    opj_stream_set_user_data(s, m, nullptr);
    opj_stream_set_user_data_length(s, m->data.size());
    opj_stream_set_read_function(s, memRead);
    opj_stream_set_write_function(s, memWrite);
    opj_stream_set_skip_function(s, memSkip);
    opj_stream_set_seek_function(s, memSeek);
    return s;
}

// A page with text-like strokes over soft gradients.
std::string encodePage(bool lossy)
{
    opj_image_cmptparm_t parms[3];
    std::memset(parms, 0, sizeof(parms));
    for (auto& p : parms) {
        p.dx = p.dy = 1;
        p.w = pageWidth;
        p.h = pageHeight;
        p.prec = 8;
    }
    opj_image_t* image = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
    image->x1 = pageWidth;
    image->y1 = pageHeight;
    for (int c = 0; c < 3; ++c) {
        OPJ_INT32* d = image->comps[c].data;
        for (int y = 0; y < pageHeight; ++y) {
            for (int x = 0; x < pageWidth; ++x) {
                int v = 235 - ((x / 3 + y / 5 + c * 40) % 60);
                if ((y % 48) < 30 && ((x * 7 + y * 3) % 23) < 6 && (x / 400) % 2 == 0) {
                    v = 20 + c * 10;
                }
                d[size_t(y) * pageWidth + x] = v;
            }
        }
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_mct = 1;
    if (lossy) {
        params.irreversible = 1;
        params.tcp_numlayers = 1;
        params.tcp_rates[0] = 20;
        params.cp_disto_alloc = 1;
    }
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &params, image);
    MemBuffer out;
    opj_stream_t* s = memStream(&out, false);
    bool ok =
        opj_start_compress(codec, image, s) && opj_encode(codec, s) && opj_end_compress(codec, s);
    opj_stream_destroy(s);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok) {
        return std::string();
    }
    out.data.resize(out.pos);
    return out.data;
}

const std::string& page(bool lossy)
{
    static const std::string lossless = encodePage(false);
    static const std::string lossyData = encodePage(true);
    return lossy ? lossyData : lossless;
}

void engineDecode(benchmark::State& state, bool lossy)
{
    std::string data = page(lossy);
    std::vector<char> buf(1 << 16);
    for (auto _ : state) {
        JPXStream s(new MemStream(data.data(), 0, static_cast<unsigned>(data.size()), nullptr));
        s.reset();
        size_t total = 0;
        int n;
        while ((n = s.getBlock(buf.data(), static_cast<int>(buf.size()))) > 0) {
            total += static_cast<size_t>(n);
        }
        s.close();
        if (total != size_t(pageWidth) * pageHeight * 3) {
            state.SkipWithError("engine decoded a wrong size");
            break;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["bytes_in"] = static_cast<double>(data.size());
}

void peerDecode(benchmark::State& state, bool lossy)
{
    const std::string& data = page(lossy);
    std::vector<unsigned char> pixels(size_t(pageWidth) * pageHeight * 3);
    for (auto _ : state) {
        MemBuffer in;
        in.data = data;
        opj_stream_t* s = memStream(&in, true);
        opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
        opj_dparameters_t params;
        opj_set_default_decoder_parameters(&params);
        opj_setup_decoder(codec, &params);
        opj_image_t* image = nullptr;
        bool ok = opj_read_header(s, codec, &image) && opj_decode(codec, s, image) &&
                  opj_end_decompress(codec, s);
        if (ok) {
            // Interleaved 8-bit samples, as the engine delivers them.
            size_t n = size_t(pageWidth) * pageHeight;
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < 3; ++c) {
                    pixels[i * 3 + c] = static_cast<unsigned char>(image->comps[c].data[i]);
                }
            }
        }
        opj_image_destroy(image);
        opj_destroy_codec(codec);
        opj_stream_destroy(s);
        if (!ok) {
            state.SkipWithError("libopenjp2 failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_JpxEngineLossless(benchmark::State& state)
{
    engineDecode(state, false);
}
void BM_JpxOpenJPEGLossless(benchmark::State& state)
{
    peerDecode(state, false);
}
void BM_JpxEngineLossy(benchmark::State& state)
{
    engineDecode(state, true);
}
void BM_JpxOpenJPEGLossy(benchmark::State& state)
{
    peerDecode(state, true);
}

BENCHMARK(BM_JpxEngineLossless)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpxOpenJPEGLossless)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpxEngineLossy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpxOpenJPEGLossy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
