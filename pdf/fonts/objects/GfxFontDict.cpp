#include "pdf/fonts/objects/GfxFontDict.h"

#include <climits>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/objects/GfxFont.h"

namespace {

// Invented ids carry a generation no file can hold (files have at most five digits), so they
// never meet a real object's.
constexpr int kInventedGenBase = 100000;
constexpr int kInventedGenNoRef = 999999;

} // namespace

GfxFontDict::GfxFontDict(XRef* xref, Ref* fontDictRef, Dict* fontDict)
{
    numFonts = fontDict->getLength();
    fonts = static_cast<GfxFont**>(gmallocn(numFonts, sizeof(GfxFont*)));
    for (int i = 0; i < numFonts; ++i) {
        fonts[i] = nullptr;
    }
    for (int i = 0; i < numFonts; ++i) {
        Object raw, obj;
        fontDict->getValNF(i, &raw);
        raw.fetch(xref, &obj);
        if (!obj.isDict()) {
            error(errSyntaxError, -1, "font resource is not a dictionary");
        } else {
            Ref r;
            if (raw.isRef()) {
                r = raw.getRef();
            } else {
                r.num = i;
                if (!fontDictRef) {
                    r.gen = kInventedGenNoRef;
                } else if (fontDictRef->num > INT_MAX - kInventedGenBase) {
                    r.gen = INT_MAX;
                } else {
                    r.gen = kInventedGenBase + fontDictRef->num;
                }
            }
            GfxFont* font = GfxFont::makeFont(xref, fontDict->getKey(i), r, obj.getDict());
            if (font->isOk()) {
                fonts[i] = font;
            } else {
                delete font;
            }
        }
        obj.free();
        raw.free();
    }
}

GfxFontDict::~GfxFontDict()
{
    for (int i = 0; i < numFonts; ++i) {
        delete fonts[i];
    }
    gfree(fonts);
}

GfxFont* GfxFontDict::lookup(const char* tag)
{
    for (int i = 0; i < numFonts; ++i) {
        if (fonts[i] && fonts[i]->matches(tag)) {
            return fonts[i];
        }
    }
    return nullptr;
}
