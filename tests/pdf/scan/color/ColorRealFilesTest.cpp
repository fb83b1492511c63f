// On-demand checks against real files (run by real-files.sh, skipped otherwise): every colour
// space and function object of the PDFs Debian's documentation installs, and flat-colour pages
// of each family compared with the pixels pdftoppm renders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/scan/functions/Function.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/color/ColorTestSupport.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

using namespace scantest;

namespace {

bool enabled()
{
    return std::getenv("VC_COLOR_REAL_FILES") != nullptr;
}

struct Tally {
    int parsed = 0;
    int refused = 0;
    std::map<std::string, int> reasons;
};

// Parses one object as a colour space or function and counts the result, with the first
// message as the reason of a refusal.
template <typename Parse> void count(Tally& t, Parse parse)
{
    ErrorCapture errors;
    if (parse()) {
        ++t.parsed;
    } else {
        ++t.refused;
        ++t.reasons[errors.count() ? errors.all()[0].text : "(no message)"];
    }
}

void printTally(const char* what, const Tally& t)
{
    std::printf("%s: %d parsed, %d refused\n", what, t.parsed, t.refused);
    for (const auto& r : t.reasons) {
        std::printf("    %5d  %s\n", r.second, r.first.c_str());
    }
}

void scanObject(Object* obj, Tally& spaces, Tally& functions, int depth = 0)
{
    if (depth > 20) {
        return;
    }
    if (obj->isArray()) {
        for (int i = 0; i < obj->arrayGetLength(); ++i) {
            Object elem;
            if (obj->arrayGetNF(i, &elem)->isDict() || elem.isArray()) {
                scanObject(&elem, spaces, functions, depth + 1);
            }
            elem.free();
        }
        return;
    }
    Dict* dict = obj->isDict() ? obj->getDict() : obj->isStream() ? obj->streamGetDict() : nullptr;
    if (!dict) {
        return;
    }
    Object v;
    if (!dict->lookup("FunctionType", &v)->isNull()) {
        count(functions, [&] {
            std::unique_ptr<Function> f(Function::parse(obj));
            return f != nullptr;
        });
    }
    v.free();
    if (dict->lookup("ColorSpace", &v)->isDict()) {
        // A resource dictionary's named spaces.
        for (int i = 0; i < v.dictGetLength(); ++i) {
            Object cs;
            v.dictGetVal(i, &cs);
            count(spaces, [&] {
                return std::unique_ptr<GfxColorSpace>(GfxColorSpace::parse(&cs)) != nullptr;
            });
            cs.free();
        }
    } else if (!v.isNull()) {
        // An image's or a shading's own space.
        count(spaces,
              [&] { return std::unique_ptr<GfxColorSpace>(GfxColorSpace::parse(&v)) != nullptr; });
    }
    v.free();
    // Direct sub-dictionaries (resources, shadings, patterns written inline); objects named by
    // reference are met on their own.
    for (int i = 0; i < dict->getLength(); ++i) {
        Object sub;
        if (dict->getValNF(i, &sub)->isDict() || sub.isArray()) {
            scanObject(&sub, spaces, functions, depth + 1);
        }
        sub.free();
    }
}

int run(const std::vector<std::string>& args)
{
    return testsupport::runProgram(args).status;
}

// A one-page PDF whose page is filled with one colour of the space.
std::string flatPage(const std::string& space, const std::string& operands)
{
    std::string content = "/CS0 cs " + operands + " scn 0 0 72 72 re f\n";
    std::vector<std::string> objs = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources << /ColorSpace << /CS0 " +
            space + " >> >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    return testsupport::pdfFromObjects(objs, "1.4");
}

// The centre pixel of a binary PPM (P6, maxval 255).
bool centrePixel(const std::string& path, int rgb[3])
{
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    f >> magic >> w >> h >> maxval;
    f.get();
    if (magic != "P6" || w <= 0 || h <= 0 || maxval != 255) {
        return false;
    }
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    f.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
    size_t at = (static_cast<size_t>(h / 2) * w + w / 2) * 3;
    for (int i = 0; i < 3; ++i) {
        rgb[i] = px[at + i];
    }
    return f.good();
}

struct FlatCase {
    const char* family;
    const char* space;
    const char* operands;
    double comps[4];
    bool compare; // CMYK and Lab differ between renderers: reported only
};

} // namespace

TEST(ColorRealFiles, InstalledDocumentationParses)
{
    if (!enabled()) {
        GTEST_SKIP() << "run by tests/pdf/scan/color/real-files.sh";
    }
    const char* list = std::getenv("VC_COLOR_REAL_FILES");
    std::ifstream in(list);
    std::string path;
    Tally spaces, functions;
    int files = 0, unopened = 0;
    while (std::getline(in, path)) {
        ErrorCapture quiet;
        PDFDoc doc(new GString(path.c_str()), nullptr, nullptr, nullptr);
        if (!doc.isOk()) {
            ++unopened;
            continue;
        }
        ++files;
        XRef* xref = doc.getXRef();
        for (int num = 0; num < xref->getSize(); ++num) {
            XRefEntry* e = xref->getEntry(num);
            if (e->type == xrefEntryFree) {
                continue;
            }
            Object obj;
            xref->fetch(num, e->type == xrefEntryCompressed ? 0 : e->gen, &obj);
            scanObject(&obj, spaces, functions);
            obj.free();
        }
    }
    std::printf("%d files read, %d could not be opened\n", files, unopened);
    printTally("colour spaces", spaces);
    printTally("functions", functions);
    EXPECT_GT(files, 0);
}

TEST(ColorRealFiles, FlatColourPagesMatchPdftoppm)
{
    if (!enabled()) {
        GTEST_SKIP() << "run by tests/pdf/scan/color/real-files.sh";
    }
    const std::string kTint =
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.2 0.6 0.9] /N 1 >>";
    const FlatCase cases[] = {
        {"DeviceGray", "/DeviceGray", "0.35", {0.35}, true},
        {"DeviceRGB", "/DeviceRGB", "0.9 0.4 0.1", {0.9, 0.4, 0.1}, true},
        {"Indexed", "[/Indexed /DeviceRGB 2 <102030 C08040 00FF7F>]", "1", {1}, true},
        {"Separation", nullptr, "0.5", {0.5}, true},
        {"DeviceCMYK", "/DeviceCMYK", "0.1 0.7 0.3 0.05", {0.1, 0.7, 0.3, 0.05}, false},
        {"Lab", "[/Lab << /WhitePoint [0.9505 1 1.089] >>]", "60 30 -20", {60, 30, -20}, false},
    };
    testsupport::TempFolder temp("vc-color-flat");
    ASSERT_TRUE(temp.ok());
    const std::string dir = temp.path();
    for (const FlatCase& c : cases) {
        std::string space = c.space ? c.space : "[/Separation /Spot /DeviceRGB " + kTint + "]";
        std::string pdfPath = dir + "/" + c.family + ".pdf";
        std::ofstream(pdfPath, std::ios::binary) << flatPage(space, c.operands);
        std::string stem = dir + "/" + c.family;
        ASSERT_EQ(run({"pdftoppm", "-r", "10", "-singlefile", pdfPath, stem}), 0) << c.family;
        int theirs[3];
        ASSERT_TRUE(centrePixel(stem + ".ppm", theirs)) << c.family;

        auto cs = colorSpace(space);
        ASSERT_NE(cs, nullptr) << c.family;
        GfxColor col = color(c.comps[0], c.comps[1], c.comps[2], c.comps[3]);
        GfxRGB rgb;
        cs->getRGB(&col, &rgb);
        int ours[3] = {colToByte(rgb.r), colToByte(rgb.g), colToByte(rgb.b)};
        std::printf("%-10s ours %3d %3d %3d  pdftoppm %3d %3d %3d%s\n", c.family, ours[0], ours[1],
                    ours[2], theirs[0], theirs[1], theirs[2], c.compare ? "" : "  (reported only)");
        if (c.compare) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_LE(std::abs(ours[i] - theirs[i]), 2) << c.family << " channel " << i;
            }
        }
    }
}
