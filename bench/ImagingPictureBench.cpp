// The image kit's clipped-image picture at the page parsers' resolution: a US-letter page at
// 300 dpi (a 2550 × 3300 canvas, 34 MB), a 512 × 512 image drawn over 400 × 400 points under a
// rectangular clip, cropped and saved as a PNG. Beside it, mutool draws the same page at 300
// dpi in the same run (wall clock; its PNG goes to /dev/null). A third run makes 100 such
// pictures in a row and reports the peak resident memory above the baseline, which stays within
// two canvases (the canvas and its cropped copy) because nothing outlives a picture.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/images/QVPngUtils.h"
#include "foundation/text/QVString.h"
#include "imaging/pictures/XPDFImagePictures.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kImageSide = 512;
constexpr float kScale = 4.1666665f; // 300 pixels per inch
constexpr double kCanvasBytes = 2550.0 * 3300.0 * 4.0;
// The image at (50, 50)-(450, 450) in page user space, the clip (100, 100)-(400, 400).
const char* const kContent = "q 100 100 300 300 re W n 400 0 0 400 50 50 cm /Im0 Do Q";

unsigned char sampleAt(int x, int y, int channel)
{
    const double v = channel == 0 ? x : channel == 1 ? y : (x + y) / 2.0;
    return static_cast<unsigned char>(v * 255.0 / (kImageSide - 1));
}

// The page's files: the source image as a PNG, and the same page as a PDF for mutool.
struct PageFiles {
    testsupport::TempFolder dir{"vc-bench-pictures"};
    std::string image;
    std::string pdf;
    bool ok = false;

    PageFiles()
    {
        std::string rgba(size_t(kImageSide) * kImageSide * 4, '\xff');
        std::string rgb(size_t(kImageSide) * kImageSide * 3, '\0');
        for (int y = 0; y < kImageSide; ++y) {
            for (int x = 0; x < kImageSide; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const unsigned char v = sampleAt(x, y, c);
                    rgba[(size_t(y) * kImageSide + x) * 4 + c] = static_cast<char>(v);
                    rgb[(size_t(y) * kImageSide + x) * 3 + c] = static_cast<char>(v);
                }
            }
        }
        image = dir.file("source.png");
        pdf = dir.file("page.pdf");
        const std::string side = std::to_string(kImageSide);
        const std::string content = kContent;
        ok =
            dir.ok() &&
            png_utils_save_buffer_rgba_to_png(image.c_str(),
                                              reinterpret_cast<const unsigned char*>(rgba.data()),
                                              kImageSide, kImageSide) == 1 &&
            testsupport::writeFile(
                pdf, testsupport::pdfFromObjects(
                         {"<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << "
                          "/XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>",
                          "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                              content + "\nendstream",
                          "<< /Type /XObject /Subtype /Image /Width " + side + " /Height " + side +
                              " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                              std::to_string(rgb.size()) + " >>\nstream\n" + rgb + "\nendstream"}));
    }
};

PageFiles& pageFiles()
{
    static PageFiles files;
    return files;
}

// One picture as the word-processing parser asks for it; the file is removed again.
bool makePicture(PageFiles& files)
{
    QVAutoReleasePoolScope pool;
    const QVTransform flip = QVTransformMake(1, 0, 0, -1, 0, 792);
    const QVTransform placed = QVTransformConcat(QVTransformMake(400, 0, 0, 400, 50, 50), flip);
    QVPath* clip = new QVPath();
    clip->addRect(QVRectMake(100, 100, 300, 300));
    clip->close();
    QVArray* clips = new QVArray();
    clips->addObject(clip);
    clip->release();
    QVRect out = QVRectZero;
    QVSize size = QVSizeZero;
    QVString* path = XPDFClipImageInContextSize(
        QVSizeMake(612, 792), _QVStringFromChar(files.image.c_str()),
        QVTransformMakeScale(kScale, kScale), flip, placed,
        QVRectApplyAffineTransform(QVRectMake(0, 0, 1, 1), placed), clips, &out, &size, "Im0",
        _QVStringFromChar(files.dir.path().c_str()), 1);
    clips->release();
    const bool made = path && std::strcmp(path->UTF8String(), files.image.c_str()) != 0;
    if (made) {
        unlink(path->UTF8String());
    }
    return made;
}

void BM_ClippedImagePictureLetter300(benchmark::State& state)
{
    PageFiles& files = pageFiles();
    if (!files.ok) {
        state.SkipWithError("cannot write the page's files");
        return;
    }
    for (auto _ : state) {
        if (!makePicture(files)) {
            state.SkipWithError("no picture");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClippedImagePictureLetter300)->Unit(benchmark::kMillisecond);

void BM_MutoolDrawSamePageLetter300(benchmark::State& state)
{
    PageFiles& files = pageFiles();
    if (!files.ok) {
        state.SkipWithError("cannot write the page's files");
        return;
    }
    for (auto _ : state) {
        const testsupport::RunResult r = testsupport::runProgram(
            {"mutool", "draw", "-q", "-r", "300", "-F", "png", "-o", "/dev/null", files.pdf, "1"});
        if (r.status != 0) {
            state.SkipWithError(("mutool draw failed: " + r.err).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutoolDrawSamePageLetter300)->Unit(benchmark::kMillisecond)->UseRealTime();

// A field of /proc/self/status in bytes, or -1.
double statusBytes(const char* field)
{
    const std::string status = testsupport::readFile("/proc/self/status");
    const size_t at = status.find(std::string(field) + ":");
    if (at == std::string::npos) {
        return -1;
    }
    return std::atof(status.c_str() + at + std::strlen(field) + 1) * 1024.0;
}

void BM_HundredPicturesPeakMemory(benchmark::State& state)
{
    PageFiles& files = pageFiles();
    if (!files.ok) {
        state.SkipWithError("cannot write the page's files");
        return;
    }
    makePicture(files); // first-use allocations (agg tables, the thread's pool) out of the way
    for (auto _ : state) {
        // Writing 5 resets the peak to the current resident size.
        if (!testsupport::writeFile("/proc/self/clear_refs", "5")) {
            state.SkipWithError("cannot reset the peak resident size");
            break;
        }
        const double baseline = statusBytes("VmRSS");
        for (int i = 0; i < 100; ++i) {
            if (!makePicture(files)) {
                state.SkipWithError("no picture");
                break;
            }
        }
        const double peak = statusBytes("VmHWM");
        const double above = peak - baseline;
        state.counters["peak_above_baseline_MB"] = above / 1e6;
        state.counters["canvas_MB"] = kCanvasBytes / 1e6;
        if (baseline < 0 || peak < 0) {
            state.SkipWithError("no resident sizes in /proc/self/status");
        } else if (above > 2 * kCanvasBytes) {
            state.SkipWithError("the peak passed two canvases above the baseline");
        }
    }
}
BENCHMARK(BM_HundredPicturesPeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
