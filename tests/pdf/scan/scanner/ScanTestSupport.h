#pragma once
// Helpers of the scanner tests: a small PDF written in memory from page contents, the
// document opened over it, and a delegate that records each event as a line of text.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/items/XPDFXObjectImage.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/scan/ScanPdfBuilder.h"

// A document opened over bytes that the holder keeps alive.
class ScanDocument {
public:
    explicit ScanDocument(std::string bytesA) : bytes(std::move(bytesA))
    {
        Object dict;
        dict.initNull();
        doc = new PDFDoc(new MemStream(bytes.data(), 0, static_cast<unsigned>(bytes.size()), &dict),
                         nullptr, nullptr, nullptr);
    }
    ~ScanDocument() { delete doc; }
    ScanDocument(const ScanDocument&) = delete;
    ScanDocument& operator=(const ScanDocument&) = delete;

    // Page n (1-based), owned by the catalog; null when the document or page is missing.
    Page* page(int n)
    {
        return doc->isOk() && doc->getCatalog() ? doc->getCatalog()->getPage(n) : nullptr;
    }

    std::string bytes;
    PDFDoc* doc = nullptr;
};

// "%g" of a number, with -0 shown as 0.
inline std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v == 0 ? 0.0 : v);
    return buf;
}

// 0..255 of a 16.16 colour component.
inline int byteOf(int c)
{
    return (c * 255 + 0x8000) >> 16;
}

// What a line shows beside the event's kind, flags and box.
enum class ScanDetail { Plain, Color, Opacity, Dash, Clip, State, Page };

// Records each event as one line: "path SF 0 0 100 100" (S stroke, F fill, E even-odd, then
// the path's bounding box), "pattern ...", "shading", "image NAME", "text 'T' dx dy", plus what
// `detail` asks for. onEvent (may be empty) runs after each event is recorded.
class RecordingDelegate : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString* text,
                                         QVSize advance) override
    {
        const char* bytes = text->UTF8String(); // null for an empty text
        record("text '" + std::string(bytes ? bytes : "") + "' " + num(advance.width) + " " +
               num(advance.height));
    }
    void XPDFScannerDelegate_didScanImage(XPDFScanner*, GfxState*, XPDFXObjectImage* image) override
    {
        images.push_back(image);
        record("image " + std::string(image->name));
    }
    void XPDFScannerDelegate_didScanPath(XPDFScanner*, GfxState* state, QVPath* path, bool stroke,
                                         bool fill, bool eoFill) override
    {
        record(pathLine("path", state, path, stroke, fill, eoFill));
    }
    void XPDFScannerDelegate_didScanPathPattern(XPDFScanner*, GfxState* state, QVPath* path,
                                                bool stroke, bool fill, bool eoFill) override
    {
        record(pathLine("pattern", state, path, stroke, fill, eoFill));
    }
    void XPDFScannerDelegate_didScanShadingFill(XPDFScanner*, GfxState*, GfxShading*) override
    {
        record("shading");
    }

    std::string pathLine(const char* kind, GfxState* state, QVPath* path, bool stroke, bool fill,
                         bool eoFill)
    {
        std::string flags =
            std::string(stroke ? "S" : "") + (fill ? "F" : "") + (eoFill ? "E" : "");
        QVRect box = path->boundingBox();
        std::string line = std::string(kind) + " " + (flags.empty() ? "-" : flags) + " " +
                           num(box.origin.x) + " " + num(box.origin.y) + " " +
                           num(box.origin.x + box.size.width) + " " +
                           num(box.origin.y + box.size.height);
        switch (detail) {
        case ScanDetail::Plain:
            break;
        case ScanDetail::Color:
            line += " fill " + rgbOf(state->fillColorSpace, &state->fillColor) + " stroke " +
                    rgbOf(state->strokeColorSpace, &state->strokeColor);
            break;
        case ScanDetail::Opacity:
            line += " ca " + num(state->fillOpacity) + " CA " + num(state->strokeOpacity) +
                    " form " + num(state->formOpacity);
            break;
        case ScanDetail::Dash: {
            line += " w " + num(state->lineWidth) + " dash [";
            for (int i = 0; i < state->lineDashLength; ++i) {
                line += (i ? " " : "") + num(state->lineDash[i]);
            }
            line += "] " + num(state->lineDashStart);
            break;
        }
        case ScanDetail::Clip:
            line += " clips " + std::to_string(state->clipPathCount);
            break;
        case ScanDetail::Page:
            line += " rotate " + std::to_string(state->rotate) + " page " + num(state->px1) + " " +
                    num(state->py1) + " " + num(state->px2) + " " + num(state->py2);
            break;
        case ScanDetail::State: {
            int transfers = 0;
            for (Function* f : state->transfer) {
                transfers += f ? 1 : 0;
            }
            line += " op " + std::to_string(state->fillOverprint) + " OP " +
                    std::to_string(state->strokeOverprint) + " tr " + std::to_string(transfers);
            break;
        }
        }
        return line;
    }

    static std::string rgbOf(GfxColorSpace* space, GfxColor* color)
    {
        if (!space) {
            return "none";
        }
        GfxRGB rgb;
        space->getRGB(color, &rgb);
        return num(byteOf(rgb.r)) + "," + num(byteOf(rgb.g)) + "," + num(byteOf(rgb.b));
    }

    void record(const std::string& line)
    {
        lines.push_back(line);
        if (onEvent) {
            onEvent(static_cast<int>(lines.size()));
        }
    }

    ScanDetail detail = ScanDetail::Plain;
    std::vector<std::string> lines;
    std::vector<XPDFXObjectImage*> images;
    std::function<void(int)> onEvent;
};

// The lines of scanning page 1 of a one-page PDF made from content and resources.
inline std::vector<std::string> scanLines(const std::string& content,
                                          ScanDetail detail = ScanDetail::Plain,
                                          const std::string& resources = "<< >>",
                                          const std::vector<std::string>& objects = {},
                                          int* result = nullptr)
{
    ScanDocument doc(buildScanPdf({content}, resources, objects));
    RecordingDelegate delegate;
    delegate.detail = detail;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    const int r = scanner.scanPageAtIndex(doc.page(1), 0, false, true);
    if (result) {
        *result = r;
    }
    return delegate.lines;
}
