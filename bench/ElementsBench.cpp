// The elements output of an image-heavy PDF, for a comparison with pdfimages -all on the same
// file.
//
//   bench_elements make OUT.pdf PAGES   writes a PDF of PAGES pages, each drawing an 800 x 600
//                                       JPEG image (DCT) and a 400 x 300 RGB image (Flate)
//   bench_elements run IN.pdf DIR       the elements of every page into DIR, four workers, JPEG
//                                       quality 0.92, through the engine's wrapper
//
// e.g. both in turn, each timed by Debian's /usr/bin/time (wall time and peak memory):
//   /usr/bin/time -f '%e s %M KiB' bench/bench_elements run IN.pdf /tmp/ours
//   /usr/bin/time -f '%e s %M KiB' pdfimages -all IN.pdf /tmp/peer/img
// (DIR must not exist before each run: the output never replaces a file; the run removes it
// first.) pdfimages -all copies JPEG data as it is; the elements output decodes every image and
// writes it again, so that masks, colour spaces and quality apply.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "converter/base/options/QVPDFOptions.h"
#include "facade/QVPDF2AllConverterWrapper.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/images/QVJpegUtils.h"
#include "platform/mainqueue/QVMainQueue.h"

namespace {

std::vector<unsigned char> noise(int width, int height, int seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(size_t(y) * width + x) * 3];
            const int n = int(random() % 64);
            p[0] = static_cast<unsigned char>((x * 255 / width + n) & 0xFF);
            p[1] = static_cast<unsigned char>((y * 255 / height + n) & 0xFF);
            p[2] = static_cast<unsigned char>((seed * 13 + n) & 0xFF);
        }
    }
    return pixels;
}

std::string readAll(const std::string& path)
{
    std::string data;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
            data.append(buffer, n);
        }
        fclose(f);
    }
    return data;
}

int make(const std::string& output, int pages)
{
    const std::string jpegPath = output + ".tmp.jpg";
    const std::vector<unsigned char> big = noise(800, 600, 1);
    if (!jpeg_utils_save_buffer_rgb_to_jpeg(jpegPath.c_str(), big.data(), 800, 600, 90)) {
        return 1;
    }
    const std::string jpeg = readAll(jpegPath);
    remove(jpegPath.c_str());
    const std::vector<unsigned char> small = noise(400, 300, 2);
    uLongf packedSize = compressBound(small.size());
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, small.data(), small.size());
    packed.resize(packedSize);

    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets(size_t(3 + 5 * pages), 0);
    auto object = [&](int number, const std::string& body) {
        offsets[size_t(number)] = pdf.size();
        pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        kids += std::to_string(3 + 5 * i) + " 0 R ";
    }
    object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    const std::string content =
        "q 400 0 0 300 50 400 cm /Im1 Do Q q 200 0 0 150 50 100 cm /Im2 Do Q";
    for (int i = 0; i < pages; ++i) {
        const int n = 3 + 5 * i;
        object(n, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(n + 1) + " 0 R /Resources << /XObject << /Im1 " +
                      std::to_string(n + 2) + " 0 R /Im2 " + std::to_string(n + 3) +
                      " 0 R >> >> >>");
        object(n + 1, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
        object(n + 2, "<< /Type /XObject /Subtype /Image /Width 800 /Height 600 /ColorSpace "
                      "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                          std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream");
        object(n + 3, "<< /Type /XObject /Subtype /Image /Width 400 /Height 300 /ColorSpace "
                      "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
                          std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream");
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size()) + "\n";
    for (size_t offset : offsets) {
        char line[32];
        snprintf(line, sizeof line, offset ? "%010zu 00000 n \n" : "0000000000 65535 f \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size()) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    FILE* f = fopen(output.c_str(), "wb");
    const bool ok = f && fwrite(pdf.data(), 1, pdf.size(), f) == pdf.size();
    return f && fclose(f) == 0 && ok ? 0 : 1;
}

int run(const std::string& input, const std::string& folder, int pages)
{
    QVFileManagerDeleteItem(folder.c_str());
    QVMainQueue queue;
    QVPDFOptions options;
    options.threadCount = 4;
    options.elementOptions->quality = 0.92f;
    std::vector<int> numbers;
    for (int p = 1; p <= pages; ++p) {
        numbers.push_back(p);
    }
    bool done = false, ok = false;
    std::string message;
    QVPDF2AllConverterWrapper wrapper(&queue);
    wrapper.convertPDFAtPath(input, std::nullopt, numbers, "elements", folder, &options, true,
                             nullptr, nullptr, nullptr, [&](bool good, const std::string& text) {
                                 done = true;
                                 ok = good;
                                 message = text;
                             });
    queue.runUntil([&] { return done; }, std::chrono::hours(1));
    if (!ok) {
        fprintf(stderr, "%s\n", message.c_str());
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 4) {
        return make(argv[2], atoi(argv[3]));
    }
    if (mode == "run" && (argc == 4 || argc == 5)) {
        return run(argv[2], argv[3], argc == 5 ? atoi(argv[4]) : 100);
    }
    fprintf(stderr, "usage: bench_elements make OUT.pdf PAGES | run IN.pdf DIR [PAGES]\n");
    return 2;
}
