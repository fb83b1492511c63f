#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/items/XPDFXObjectImage.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "pdf/scan/state/GfxState.h"
#include "tools/pdf-inspect/InspectPageCommands.h"

namespace {

// Prints each scanner event as "KIND FLAGS X0 Y0 X1 Y1 R G B NAME": FLAGS are S (stroke),
// F (fill), E (even-odd) or '-' in three places; the box is in page space (the event's CTM
// applied); R G B is the paint's colour in 0..255 ("- - -" where there is none); NAME is the
// image key, the text, or "-".
class PrintingDelegate : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState* state, QVString* text,
                                         QVSize advance) override
    {
        double x0, y0, x1, y1;
        const double* m = state->textMat;
        const double x = m[4], y = m[5];
        state->transform(x, y, &x0, &y0);
        state->transform(x + advance.width * m[0] * state->fontSize,
                         y + advance.height * m[3] * state->fontSize, &x1, &y1);
        print("text", "-F-", x0, y0, x1, y1, rgb(state->fillColorSpace, &state->fillColor),
              text->UTF8String());
    }
    void XPDFScannerDelegate_didScanImage(XPDFScanner*, GfxState* state,
                                          XPDFXObjectImage* image) override
    {
        double box[4];
        transformedBox(state, 0, 0, 1, 1, box);
        print("image", "---", box[0], box[1], box[2], box[3], "- - -", image->name);
    }
    void XPDFScannerDelegate_didScanPath(XPDFScanner*, GfxState* state, QVPath* path, bool stroke,
                                         bool fill, bool eoFill) override
    {
        printPath("path", state, path, stroke, fill, eoFill);
    }
    void XPDFScannerDelegate_didScanPathPattern(XPDFScanner*, GfxState* state, QVPath* path,
                                                bool stroke, bool fill, bool eoFill) override
    {
        printPath("pattern", state, path, stroke, fill, eoFill);
    }
    void XPDFScannerDelegate_didScanShadingFill(XPDFScanner*, GfxState* state, GfxShading*) override
    {
        double xMin, yMin, xMax, yMax;
        state->getClipBBox(&xMin, &yMin, &xMax, &yMax);
        print("shading", "-F-", xMin, yMin, xMax, yMax, "- - -", "-");
    }

private:
    static std::string flags(bool stroke, bool fill, bool eoFill)
    {
        return std::string(stroke ? "S" : "-") + (fill ? "F" : "-") + (eoFill ? "E" : "-");
    }

    static std::string rgb(GfxColorSpace* space, GfxColor* color)
    {
        if (!space) {
            return "- - -";
        }
        GfxRGB c;
        space->getRGB(color, &c);
        auto byte = [](int v) { return (v * 255 + 0x8000) >> 16; };
        char buf[48];
        std::snprintf(buf, sizeof buf, "%d %d %d", byte(c.r), byte(c.g), byte(c.b));
        return buf;
    }

    // The page-space bounding box of the user-space box (x0, y0)-(x1, y1) into box.
    static void transformedBox(GfxState* state, double x0, double y0, double x1, double y1,
                               double* box)
    {
        const double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            double x, y;
            state->transform(xs[i], ys[i], &x, &y);
            if (i == 0 || x < box[0]) {
                box[0] = x;
            }
            if (i == 0 || y < box[1]) {
                box[1] = y;
            }
            if (i == 0 || x > box[2]) {
                box[2] = x;
            }
            if (i == 0 || y > box[3]) {
                box[3] = y;
            }
        }
    }

    void printPath(const char* kind, GfxState* state, QVPath* path, bool stroke, bool fill,
                   bool eoFill)
    {
        const QVRect r = path->boundingBox();
        double box[4];
        transformedBox(state, r.origin.x, r.origin.y, r.origin.x + r.size.width,
                       r.origin.y + r.size.height, box);
        // A pattern paint has no single colour.
        const std::string colour = std::string(kind) == "pattern" ? "- - -"
                                   : fill ? rgb(state->fillColorSpace, &state->fillColor)
                                          : rgb(state->strokeColorSpace, &state->strokeColor);
        print(kind, flags(stroke, fill, eoFill).c_str(), box[0], box[1], box[2], box[3], colour,
              "-");
    }

    static void print(const char* kind, const char* flagText, double x0, double y0, double x1,
                      double y1, const std::string& colour, const char* name)
    {
        std::printf("%s %s %g %g %g %g %s %s\n", kind, flagText, x0 == 0 ? 0.0 : x0,
                    y0 == 0 ? 0.0 : y0, x1 == 0 ? 0.0 : x1, y1 == 0 ? 0.0 : y1, colour.c_str(),
                    name);
    }
};

// A private folder for the exported images, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pdf-inspect-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            path = pattern;
        }
    }
    ~ScratchFolder()
    {
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path;
};

} // namespace

int runScan(XPDFDocument* doc, int pageNum)
{
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        std::fputs("pdf-inspect: cannot make a temporary folder\n", stderr);
        return 1;
    }
    QVString* work = new QVString(-1, scratch.path.c_str());
    PrintingDelegate delegate;
    int result;
    {
        XPDFScanner scanner(&delegate, work, nullptr);
        result = scanner.scanPageAtIndex(doc->getPage(pageNum), pageNum - 1, false, true);
    }
    work->release();
    std::fflush(stdout);
    if (result == kXPDFScanDone) {
        return 0;
    }
    std::fprintf(stderr, "pdf-inspect: page %d could not be scanned\n", pageNum);
    return 1;
}
