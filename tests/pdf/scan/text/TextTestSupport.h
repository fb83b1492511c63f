#pragma once
// Helpers of the text tests: the test pages of TextPdfSupport.h run through the interpreter,
// whose text runs are recorded with the state they arrive with.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/Page.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/objects/Object.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxConsumer.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/BundleConfigTest.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"
#include "tests/pdf/scan/text/TextPdfSupport.h"

namespace texttest {

// One text run as the interpreter sent it, with the state it carried.
struct TextRun {
    std::string text;
    int count = 0;
    double dx = 0, dy = 0;
    double lineX = 0, lineY = 0;
    double tm[6] = {};
    int textObject = 0, show = 0, render = 0;
    double fontSize = 0, rise = 0;
};

// Records every report: runs in `runs`, and one line per report in `events` ("font 12",
// "text A", "path", "shading CLIPBOX", "image").
class TextRecorder : public GfxConsumer {
public:
    void didScanFont(GfxState*, GfxFont* font, float fontSize) override
    {
        events.push_back("font " + std::string(font->getTag()->getCString()) + " " + num(fontSize));
    }
    void didScanText(GfxState* s, unsigned int* unicode, int length, double dx, double dy) override
    {
        TextRun r;
        r.text = utf8(unicode, length);
        r.count = length;
        r.dx = dx;
        r.dy = dy;
        r.lineX = s->lineX;
        r.lineY = s->lineY;
        for (int i = 0; i < 6; ++i) {
            r.tm[i] = s->textMat[i];
        }
        r.textObject = s->textObjectNumber;
        r.show = s->showTextNumber;
        r.render = s->render;
        r.fontSize = s->fontSize;
        r.rise = s->rise;
        runs.push_back(r);
        events.push_back("text " + r.text);
        if (onText) {
            onText(static_cast<int>(runs.size()));
        }
    }
    void didScanPath(GfxState*, bool, bool, bool) override { events.push_back("path"); }
    void didScanPathPattern(GfxState*, bool, bool, bool, char*) override
    {
        events.push_back("pattern");
    }
    void didScanShadingFill(GfxState* s, GfxShading*, char*) override
    {
        double x0, y0, x1, y1;
        s->getClipBBox(&x0, &y0, &x1, &y1);
        events.push_back("shading " + num(x0) + " " + num(y0) + " " + num(x1) + " " + num(y1));
    }
    void didScanImage(GfxState*, Object*, Stream*, int, int, GfxImageColorMap*, int*, int,
                      char*) override
    {
        events.push_back("image");
    }
    void didScanImageMasked(GfxState*, Object*, Stream*, int, int, GfxImageColorMap*, Stream*, int,
                            int, GfxImageColorMap*, int, char*) override
    {
        events.push_back("image");
    }
    void didScanImageMaskedSoft(GfxState*, Object*, Stream*, int, int, GfxImageColorMap*, Stream*,
                                int, int, GfxImageColorMap*, double*, char*) override
    {
        events.push_back("image");
    }
    void didScanImageMask(GfxState*, Object*, Stream*, int, int, GfxImageColorMap*, int, int,
                          GfxRGB, char*) override
    {
        events.push_back("image");
    }

    std::vector<TextRun> runs;
    std::vector<std::string> events;
    // Runs after each text run is recorded, with the number of runs so far.
    std::function<void(int)> onText;
};

// Answers `cancelled`; counts the calls.
struct AbortSwitch {
    bool cancelled = false;
    static int check(void* data) { return static_cast<AbortSwitch*>(data)->cancelled ? 1 : 0; }
};

// The configuration over the built resource bundle (glyph names, CMaps, standard-font
// widths), installed for every test of a suite deriving from this.
class TextTest : public BundleConfigTest {
protected:
};

// A one-page document run through the interpreter into a TextRecorder.
class TextPage {
public:
    TextPage(const std::string& content, const std::string& resourcesText = resources(),
             const std::vector<std::string>& extraObjects = {},
             const std::string& catalogEntries = "")
    {
        std::vector<std::string> objects = fontObjects();
        objects.insert(objects.end(), extraObjects.begin(), extraObjects.end());
        bytes = buildTextPdf(content, resourcesText, objects, catalogEntries);
        Object dict;
        dict.initNull();
        doc = std::make_unique<PDFDoc>(
            new MemStream(bytes.data(), 0, static_cast<unsigned>(bytes.size()), &dict), nullptr,
            nullptr, nullptr);
    }
    ~TextPage()
    {
        gfx.reset();
        doc.reset();
    }
    TextPage(const TextPage&) = delete;
    TextPage& operator=(const TextPage&) = delete;

    // Runs the page's content; the runs and events are in `recorder`.
    TextPage& run()
    {
        Page* page = doc->isOk() ? doc->getCatalog()->getPage(1) : nullptr;
        if (!page) {
            ADD_FAILURE() << "the test page did not open";
            return *this;
        }
        PDFRectangle box(0, 0, 612, 792);
        gfx = std::make_unique<Gfx>(doc.get(), 1, page->getResourceDict(), 72, 72, &box, nullptr, 0,
                                    &AbortSwitch::check, &abort);
        gfx->setConsumer(&recorder);
        gfx->setPageLimits(limits);
        Object contents;
        page->getContents(&contents);
        gfx->display(&contents);
        contents.free();
        return *this;
    }

    const std::vector<TextRun>& runs() const { return recorder.runs; }
    // The interpreter's state after the run.
    GfxState* state() { return gfx->getState(); }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const CapturedError& e : errors.all()) {
            out.push_back(e.text);
        }
        return out;
    }

    ErrorCapture errors;
    TextRecorder recorder;
    AbortSwitch abort;
    // The page's work limits, set before run().
    GfxPageLimits limits;
    std::string bytes;
    std::unique_ptr<PDFDoc> doc;
    std::unique_ptr<Gfx> gfx;
};

// "text dx dy" of every run, joined by " | ".
inline std::string describeRuns(const std::vector<TextRun>& runs)
{
    std::string out;
    for (const TextRun& r : runs) {
        out += (out.empty() ? "" : " | ") + r.text + " " + num(r.dx) + " " + num(r.dy);
    }
    return out;
}

inline std::string join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : " | ") + p;
    }
    return out;
}

} // namespace texttest
