#pragma once
// Helpers of the interpreter tests: an interpreter run over content written as text, with
// resources written in PDF syntax, and a consumer that records each report as one line.
#include <functional>
#include <string>
#include <vector>

#include "pdf/document/PDFRectangle.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxConsumer.h"
#include "pdf/scan/state/GfxPath.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/functions/ScanObjectSupport.h"

namespace gfxtest {

// Report lines joined with " | ", for one comparison with an expected sequence.
inline std::string join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : " | ") + p;
    }
    return out;
}

inline std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v == 0 ? 0.0 : v);
    return buf;
}

// "M x y L x y C x1 y1 x2 y2 x3 y3 Z" for every subpath of the path.
inline std::string describePath(GfxPath* path)
{
    std::string out;
    for (int i = 0; i < path->getNumSubpaths(); ++i) {
        GfxSubpath* sub = path->getSubpath(i);
        out += (out.empty() ? "M " : " M ") + num(sub->getX(0)) + " " + num(sub->getY(0));
        for (int j = 1; j < sub->getNumPoints(); ++j) {
            if (sub->getCurve(j) && j + 2 < sub->getNumPoints()) {
                out += " C";
                for (int k = 0; k < 3; ++k) {
                    out += " " + num(sub->getX(j + k)) + " " + num(sub->getY(j + k));
                }
                j += 2;
            } else {
                out += " L " + num(sub->getX(j)) + " " + num(sub->getY(j));
            }
        }
        if (sub->isClosed()) {
            out += " Z";
        }
    }
    return out;
}

inline std::string flagsOf(bool stroke, bool fill, bool eoFill)
{
    std::string f = std::string(stroke ? "S" : "") + (fill ? "F" : "") + (eoFill ? "E" : "");
    return f.empty() ? "-" : f;
}

// Records every report: "path SF clip 1: M 0 0 L ...", "pattern F Pattern: M ...",
// "image NAME", ... `detail` (may be empty) adds what a test wants from the state at the
// event; onEvent (may be empty) runs after each line is recorded.
class RecordingConsumer : public GfxConsumer {
public:
    void didScanFont(GfxState*, GfxFont*, float fontSize) override
    {
        record("font " + num(fontSize), nullptr);
    }
    void didScanText(GfxState* state, unsigned int*, int length, double dx, double dy) override
    {
        record("text " + std::to_string(length) + " " + num(dx) + " " + num(dy), state);
    }
    void didScanPath(GfxState* state, bool stroke, bool fill, bool eoFill) override
    {
        record("path " + flagsOf(stroke, fill, eoFill) + " clip " +
                   std::to_string(state->path->clipType) + ": " + describePath(state->path),
               state);
    }
    void didScanPathPattern(GfxState* state, bool stroke, bool fill, bool eoFill,
                            char* itemName) override
    {
        record("pattern " + flagsOf(stroke, fill, eoFill) + " " + itemName + ": " +
                   describePath(state->path),
               state);
    }
    void didScanShadingFill(GfxState* state, GfxShading*, char* itemName) override
    {
        record(std::string("shading ") + itemName, state);
    }
    void didScanImage(GfxState* state, Object*, Stream*, int width, int height, GfxImageColorMap*,
                      int*, int, char* itemName) override
    {
        record("image " + std::to_string(width) + "x" + std::to_string(height) + " " + itemName,
               state);
    }
    void didScanImageMasked(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*, Stream*,
                            int, int, GfxImageColorMap*, int, char* itemName) override
    {
        record(std::string("masked ") + itemName, state);
    }
    void didScanImageMaskedSoft(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*,
                                Stream*, int, int, GfxImageColorMap*, double*,
                                char* itemName) override
    {
        record(std::string("softmasked ") + itemName, state);
    }
    void didScanImageMask(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*, int, int,
                          GfxRGB, char* itemName) override
    {
        record(std::string("mask ") + itemName, state);
    }

    void record(const std::string& line, GfxState* state)
    {
        lines.push_back(detail && state ? line + " | " + detail(state) : line);
        if (onEvent) {
            onEvent(static_cast<int>(lines.size()));
        }
    }

    std::vector<std::string> lines;
    std::function<std::string(GfxState*)> detail;
    std::function<void(int)> onEvent;
};

// Counts the abort checks and answers what `cancelled` says.
struct AbortProbe {
    int calls = 0;
    bool cancelled = false;
    static int check(void* data)
    {
        AbortProbe* probe = static_cast<AbortProbe*>(data);
        ++probe->calls;
        return probe->cancelled ? 1 : 0;
    }
};

// One page interpreter over resources written in PDF syntax, without a document; reports go
// to `consumer`, messages to `errors`. The interpreter is built on first use, so a test may
// add to `resources` (streams, for example) before that.
class GfxHarness {
public:
    explicit GfxHarness(const std::string& resourcesText = "<< >>")
    {
        scantest::parseObj(resourcesText, &resources);
    }
    ~GfxHarness()
    {
        delete interp;
        resources.free();
    }
    GfxHarness(const GfxHarness&) = delete;
    GfxHarness& operator=(const GfxHarness&) = delete;

    Gfx* gfx()
    {
        if (!interp) {
            PDFRectangle box(0, 0, 612, 792);
            interp = new Gfx(nullptr, 1, resources.isDict() ? resources.getDict() : nullptr, 72, 72,
                             &box, nullptr, 0, &AbortProbe::check, &abort);
            interp->setConsumer(&consumer);
        }
        return interp;
    }
    GfxState* state() { return gfx()->getState(); }

    // Runs content as one content stream; answers the lines recorded so far.
    const std::vector<std::string>& run(const std::string& content)
    {
        scantest::ScopedObject str;
        scantest::makeStream("<< >>", content, str.get());
        gfx()->display(str.get());
        return consumer.lines;
    }

    // The texts of the messages reported so far.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const CapturedError& e : errors.all()) {
            out.push_back(e.text);
        }
        return out;
    }

    // Adds a stream value under key to the dictionary found by the path of keys from the
    // resources (each step a dictionary).
    void addStream(const std::vector<std::string>& path, const std::string& key,
                   const std::string& dictText, const std::string& data)
    {
        Object dict;
        resources.copy(&dict);
        for (const std::string& step : path) {
            Object next;
            dict.dictLookup(step.c_str(), &next);
            dict.free();
            dict = next;
        }
        Object str;
        scantest::makeStream(dictText, data, &str);
        dict.dictAdd(copyString(key.c_str()), &str);
        dict.free();
    }

    ErrorCapture errors;
    RecordingConsumer consumer;
    AbortProbe abort;
    Object resources;

private:
    Gfx* interp = nullptr;
};

} // namespace gfxtest
