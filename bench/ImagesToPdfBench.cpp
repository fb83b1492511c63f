// Images to PDF over many large JPEG and PNG files, for a comparison with img2pdf on the same
// files.
//
//   bench_imagestopdf make DIR JPEGS [PNGS]  writes JPEGS JPEG files of about 2 MB (1,400 x
//                                            1,000 pixels of noisy gradients, quality 97) and
//                                            PNGS RGB PNG files of the same pictures into DIR
//   bench_imagestopdf run OUT.pdf DIR [EXT]  one PDF of every ".jpg" and ".png" in DIR (or only
//                                            those named *.EXT), in name order, a page of each
//                                            image's own size, through the engine's tool
//
// The comparison runs both programs on the same files in the same session, in turn, each timed
// by Debian's /usr/bin/time (wall time and peak memory): bench/ImagesToPdfBench.sh does it for
// 200 JPEG and 50 PNG files. Peak memory must not grow with the count: pages go to the output
// file as they are added, so 50 and 200 images should show the same peak.
#include <atomic>
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "converter/imagestopdf/QVToolsImageToPDF.h"
#include "foundation/images/QVJpegUtils.h"
#include "foundation/images/QVPngUtils.h"

namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 1000;
constexpr int kQuality = 97;

int make(const std::string& folder, int jpegs, int pngs)
{
    std::mt19937 random(7);
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3);
    for (int i = 1; i <= std::max(jpegs, pngs); ++i) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                unsigned char* p = &pixels[(size_t(y) * kWidth + x) * 3];
                const int noise = int(random() % 160);
                p[0] = static_cast<unsigned char>((x * 255 / kWidth + noise + i) & 0xFF);
                p[1] = static_cast<unsigned char>((y * 255 / kHeight + noise) & 0xFF);
                p[2] = static_cast<unsigned char>((noise * 2 + i * 7) & 0xFF);
            }
        }
        char name[64];
        snprintf(name, sizeof name, "/img-%04d.jpg", i);
        if (i <= jpegs && !jpeg_utils_save_buffer_rgb_to_jpeg(
                              (folder + name).c_str(), pixels.data(), kWidth, kHeight, kQuality)) {
            fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name);
            return 1;
        }
        snprintf(name, sizeof name, "/img-%04d.png", i);
        if (i <= pngs && !png_utils_save_buffer_rgb_to_png((folder + name).c_str(), pixels.data(),
                                                           kWidth, kHeight)) {
            fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}

bool endsWith(const std::string& name, const std::string& end)
{
    return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

int run(const std::string& output, const std::string& folder, const std::string& extension)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const bool wanted = extension.empty() ? endsWith(name, ".jpg") || endsWith(name, ".png")
                                                  : endsWith(name, "." + extension);
            if (wanted) {
                files.push_back(folder + "/" + name);
            }
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    std::vector<const char*> paths;
    for (const std::string& f : files) {
        paths.push_back(f.c_str());
    }
    const std::atomic<bool> cancel{false};
    char error[1024] = {};
    const int ok = QVToolsImageToPDF::ConvertImages2PDFPro(
        paths.data(), int(paths.size()), output.c_str(), true, 8.5, 11, 0, 1, 0, false, false,
        nullptr, nullptr, nullptr, nullptr, nullptr, &cancel, error);
    if (!ok) {
        fprintf(stderr, "%s\n", error);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && (argc == 4 || argc == 5)) {
        return make(argv[2], atoi(argv[3]), argc == 5 ? atoi(argv[4]) : 0);
    }
    if (mode == "run" && (argc == 4 || argc == 5)) {
        return run(argv[2], argv[3], argc == 5 ? argv[4] : "");
    }
    fprintf(stderr, "usage: bench_imagestopdf make DIR JPEGS [PNGS] | run OUT.pdf DIR [EXT]\n");
    return 2;
}
