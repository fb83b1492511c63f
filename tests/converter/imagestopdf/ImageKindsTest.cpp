// Every kind of picture the images-to-PDF tool places, one row each, through vellumcore-cli's
// images2pdf as a user runs it: the pages, their size from the picture's own resolution, the
// pixels a reader shows against the picture itself, the way each picture is stored, and qpdf's
// check of the file. The fixtures and their expected pages come from make_images.py.
//
// The pages are rendered with pdftocairo at the picture's own resolution. pdftoppm draws an
// image whose edge falls on a whole device pixel one pixel wider than its box and resamples it,
// so that even a peer's exact page differs from its source by several levels there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/images/QVAggImage.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"
#include "tools/vellumcore-cli/VellumcoreCli.h"

using testsupport::runProgram;
using testsupport::TempFolder;

namespace {

struct Row {
    std::string name;
    int pages = 0;
    double width = 0; // points
    double height = 0;
    double dpi = 0;
};

std::vector<Row> readTable(const std::string& path)
{
    std::vector<Row> rows;
    std::ifstream in(path);
    Row row;
    while (in >> row.name >> row.pages >> row.width >> row.height >> row.dpi) {
        rows.push_back(row);
    }
    return rows;
}

int images2pdf(const std::string& output, const std::string& image)
{
    const char* argv[] = {"vellumcore-cli", "images2pdf", output.c_str(), image.c_str()};
    QVMainQueue queue;
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    const int status = VellumcoreCliRun(4, argv, out, err, &queue);
    fclose(out);
    fclose(err);
    return status;
}

// The largest difference of any R, G or B sample of two PNG files of one size; 1000 when they
// cannot be read or their sizes differ.
int largestDifference(const std::string& a, const std::string& b)
{
    agg::rendering_buffer ia, ib;
    if (!agg_load_image_rgb24(a.c_str(), ia, 0)) {
        return 1000;
    }
    if (!agg_load_image_rgb24(b.c_str(), ib, 0)) {
        free(ia.buf());
        return 1000;
    }
    int largest = 1000;
    if (ia.width() == ib.width() && ia.height() == ib.height()) {
        largest = 0;
        for (unsigned y = 0; y < ia.height(); ++y) {
            for (unsigned x = 0; x < ia.width() * 3; ++x) {
                largest = std::max(
                    largest, std::abs(int(ia.row_ptr(int(y))[x]) - int(ib.row_ptr(int(y))[x])));
            }
        }
    }
    free(ia.buf());
    free(ib.buf());
    return largest;
}

// "type color bpc enc" of each image pdfimages lists, in order.
std::vector<std::string> listImages(const std::string& pdf)
{
    const auto list = runProgram({"pdfimages", "-list", pdf});
    EXPECT_EQ(list.status, 0) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    std::vector<std::string> images;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string page, num, type, width, height, color, comp, bpc, enc;
        f >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
        images.push_back(type + " " + color + " " + bpc + " " + enc);
    }
    return images;
}

} // namespace

TEST(ImageKinds, EachKindKeepsItsPixelsItsSizeAndItsPages)
{
    TempFolder dir;
    const auto make =
        runProgram({"/usr/bin/python3",
                    std::string(VC_FIXTURES_DIR) + "/imagestopdf/make_images.py", dir.path()});
    ASSERT_EQ(make.status, 0) << make.err;
    // How each picture is stored: JPEG data as it is, samples kept whole with Flate (a palette
    // as a palette), alpha as an SMask, black and white as Group 4.
    const std::vector<std::pair<std::string, std::vector<std::string>>> stored = {
        {"png150.png", {"image rgb 8 image"}},
        {"exif6.jpg", {"image rgb 8 jpeg"}},
        {"graya.png", {"image gray 8 image", "smask gray 8 image"}},
        {"pal8.bmp", {"image index 8 image"}},
        {"rgb32.bmp", {"image rgb 8 image"}},
        {"frames.gif", {"image index 8 image", "image index 8 image"}},
        {"pages3.tif", {"image rgb 8 image", "image rgb 8 image", "image rgb 8 image"}},
        {"g4.tif", {"image gray 1 ccitt"}},
    };
    const std::vector<Row> rows = readTable(dir / "table.txt");
    ASSERT_EQ(rows.size(), stored.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.name);
        const std::string pdf = dir / (row.name + ".pdf");
        ASSERT_EQ(images2pdf(pdf, dir / row.name), 0);

        const auto check = runProgram({"qpdf", "--check", pdf});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        const auto pages = runProgram({"qpdf", "--show-npages", pdf});
        EXPECT_EQ(std::atoi(pages.out.c_str()), row.pages);
        EXPECT_EQ(listImages(pdf), stored[r].second);

        const auto info = runProgram({"pdfinfo", "-f", "1", "-l", std::to_string(row.pages), pdf});
        const auto render = runProgram({"pdftocairo", "-r", std::to_string(int(row.dpi)), "-png",
                                        pdf, dir / (row.name + "-page")});
        ASSERT_EQ(render.status, 0) << render.err;
        for (int page = 1; page <= row.pages; ++page) {
            SCOPED_TRACE(page);
            char size[96];
            snprintf(size, sizeof size, "Page %4d size:  %g x %g pts", page, row.width, row.height);
            EXPECT_NE(info.out.find(size), std::string::npos) << info.out;
            const std::string n = std::to_string(page);
            EXPECT_LE(largestDifference(dir / (row.name + "-page-" + n + ".png"),
                                        dir / (row.name + "-" + n + ".png")),
                      1);
        }
    }
}
