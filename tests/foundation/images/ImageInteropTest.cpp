// Image files written by the engine, opened by another reader (Debian's python3-pil).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/images/QVAggImage.h"
#include "foundation/images/QVTiffUtils.h"
#include "tests/foundation/images/ImageTestSupport.h"
#include "tests/support/RunProgram.h"

using namespace imagetest;

namespace {

// Prints "width height mode" and then every pixel as R G B A, one file per line.
const char* kReader = "import sys\n"
                      "from PIL import Image\n"
                      "for path in sys.argv[1:]:\n"
                      "    im = Image.open(path)\n"
                      "    mode = im.mode\n"
                      "    im = im.convert('RGBA')\n"
                      "    values = [str(v) for px in im.getdata() for v in px]\n"
                      "    print(im.width, im.height, mode, ' '.join(values))\n";

// Runs /usr/bin/python3 with the reader over `paths` (no shell) and answers its output.
bool readWithPil(const std::vector<std::string>& paths, std::string* output)
{
    // With -c, Python stores "-c" itself in sys.argv[0], so the paths appended here start at
    // sys.argv[1], where the reader begins its loop.
    std::vector<std::string> args = {"/usr/bin/python3", "-c", kReader};
    args.insert(args.end(), paths.begin(), paths.end());
    const testsupport::RunResult result = testsupport::runProgram(args);
    *output += result.out;
    if (result.status != 0) {
        ADD_FAILURE() << result.err;
    }
    return result.status == 0;
}

} // namespace

// The source is smooth, red running only from 100 to 118 and green from 80 to 96, so the lossy
// JPEG can be held to a tolerance of 6 while the other formats must match exactly.
TEST(ImageInterop, WrittenFilesOpenInAnotherReader)
{
    TempDir dir;
    const int w = 7, h = 5;
    std::vector<unsigned char> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgba.insert(rgba.end(), {uint8_t(100 + x * 3), uint8_t(80 + y * 4), uint8_t(60 + x + y),
                                     uint8_t(255 - x * 20 - y)});
        }
    }
    // The buffer only points into rgba, with a stride of 7 * 4 = 28 bytes, so the vector must not
    // grow from here on.
    const agg::rendering_buffer buffer(rgba.data(), w, h, w * 4);
    struct Output {
        std::string name;
        int ok;
        const char* mode;
        bool alpha;
        int tolerance;
    };
    // The saves run while this array is initialised, so they have all finished before any result
    // is checked.
    const Output outputs[] = {
        {"out.png", agg_save_png(dir.file("out.png").c_str(), buffer), "RGBA", true, 0},
        {"out.tif", agg_save_tiff(dir.file("out.tif").c_str(), buffer), "RGBA", true, 0},
        {"out.bmp", agg_save_bmp(dir.file("out.bmp").c_str(), buffer), "RGB", false, 0},
        {"out.jpg", agg_save_jpeg(dir.file("out.jpg").c_str(), buffer, 95), "RGB", false, 6},
    };
    std::vector<std::string> paths;
    for (const Output& o : outputs) {
        ASSERT_EQ(o.ok, 1) << o.name;
        paths.push_back(dir.file(o.name));
    }
    std::string text;
    ASSERT_TRUE(readWithPil(paths, &text)) << text;
    std::istringstream lines(text);
    // The reader prints in argument order. Extraction ignores line ends, so each picture must
    // consume exactly its 7 * 5 * 4 = 140 numbers for the next header to line up.
    for (const Output& o : outputs) {
        SCOPED_TRACE(o.name);
        int width = 0, height = 0;
        std::string mode;
        lines >> width >> height >> mode;
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        EXPECT_EQ(mode, o.mode);
        for (size_t i = 0; i < rgba.size(); ++i) {
            // Stays -1, which is no byte value, once the output has run out.
            int v = -1;
            lines >> v;
            // Formats saved without alpha become opaque in the reader's convert('RGBA').
            const int want = (i % 4 == 3 && !o.alpha) ? 255 : rgba[i];
            ASSERT_NEAR(v, want, o.tolerance) << "byte " << i;
        }
    }
}
