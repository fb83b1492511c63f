#pragma once
// Text runs built by hand for the tests of runs, lines and the page's run filters: a run is
// described by its text, left edge, baseline, width and height and its scan, show and text
// indices; the glyph box is made consistent from them. Also a fixed font list for the tests
// that measure text (every printable ASCII character half an em wide).
#include <cmath>
#include <string>
#include <vector>

#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "platform/fonts/QVFixedFontCatalog.h"

namespace runtest {

struct RunSpec {
    std::string text;
    float x = 0;
    float yBase = 100;
    float width = 10;
    float height = 10;
    int64_t scan = 0;
    int32_t show = 0;
    int64_t textScan = 0;
    float spaceWidth = 3;
    int64_t scanLength = 1;
};

// The glyph box of a run from its left edge, baseline, width and height (the baseline lies a
// fifth of the height above the bottom).
inline void placeRun(QVDocxRunText* run, float x, float yBase, float width, float height)
{
    QVPDFCTMInfo& g = run->ctmInfo;
    const float top = yBase - 0.8f * height;
    const float bottom = top + height;
    g.yTop = g.yTopCopy = top;
    g.yBottom = g.yBottomCopy = bottom;
    g.yBase = yBase;
    g.xLeft = x;
    g.xRight = x + width;
    g.frame = {{x, top}, {width, height}};
    g.topLeft = {x, top};
    g.bottomLeft = {x, bottom};
    g.fontSize = {height, height};
}

// A new run (owned by the caller).
inline QVDocxRunText* makeRun(const RunSpec& spec)
{
    auto* run = new QVDocxRunText();
    run->setRunTextChars(spec.text.c_str());
    placeRun(run, spec.x, spec.yBase, spec.width, spec.height);
    run->textWidth = spec.width;
    run->spaceWidth = spec.spaceWidth;
    run->initialSpaceWidth = spec.spaceWidth;
    run->setPdfScanIndex(spec.scan);
    run->pdfScanLength = spec.scanLength;
    run->ShowTextIndex = spec.show;
    run->textScanIndex = spec.textScan;
    run->rProperty.fontSize = spec.height;
    return run;
}

// An array (owned by the caller) holding the runs; the array takes its own references.
class Runs {
public:
    Runs() : array_(new QVArray()) { }
    Runs(std::initializer_list<RunSpec> specs) : Runs()
    {
        for (const RunSpec& spec : specs) {
            add(spec);
        }
    }
    ~Runs() { array_->release(); }
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;

    QVDocxRunText* add(const RunSpec& spec)
    {
        QVDocxRunText* run = makeRun(spec);
        array_->addObject(run);
        run->release();
        return run;
    }
    QVArray* array() const { return array_; }
    QVDocxRunText* operator[](int64_t i) const { return array_->objectAtIndexAs<QVDocxRunText>(i); }

private:
    QVArray* array_;
};

inline std::string textOf(QVDocxRunText* run)
{
    const char* chars = run != nullptr ? QVString::CharsOf(run->Text) : nullptr;
    return chars != nullptr ? chars : "";
}

// The texts of the runs of an array, in order.
inline std::vector<std::string> textsOf(QVArray* runs)
{
    std::vector<std::string> out;
    for (int64_t i = 0; runs != nullptr && i < runs->count(); ++i) {
        out.push_back(textOf(runs->objectAtIndexAs<QVDocxRunText>(i)));
    }
    return out;
}

// Installs the families for the installed-font service while the object lives, each with every
// printable ASCII character half an em wide; the scope also gives the test a pool.
class FixedFonts {
public:
    explicit FixedFonts(std::initializer_list<const char*> families)
    {
        for (const char* family : families) {
            QVFixedFontCatalog::Face face;
            face.names.family = family;
            face.names.style = "Regular";
            face.names.fullName = family;
            face.names.postScriptName = family;
            face.names.path = std::string("/fixed/") + family + ".ttf";
            face.unitsPerEm = 2048;
            for (uint32_t c = 32; c < 127; ++c) {
                face.advances[c] = 1024;
            }
            catalog_.addFace(face);
        }
        QVPDFFontUtilities::SystemFont_SetCatalog(&catalog_);
    }
    ~FixedFonts() { QVPDFFontUtilities::SystemFont_SetCatalog(nullptr); }

private:
    QVAutoReleasePoolScope pool_;
    QVFixedFontCatalog catalog_;
};

} // namespace runtest
