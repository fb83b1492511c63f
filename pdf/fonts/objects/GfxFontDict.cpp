#include "pdf/fonts/objects/GfxFontDict.h"

#include <climits>
#include <string>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/fonts/objects/GfxFontCache.h"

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
    GfxFontCache* cache = xref ? xref->getFontCache() : nullptr;
    for (int i = 0; i < numFonts; ++i) {
        Object raw;
        fontDict->getValNF(i, &raw);
        const char* tag = fontDict->getKey(i);
        Ref r;
        GfxFontCacheKey key{0, 0, std::string()};
        bool keyed = false;
        if (raw.isRef()) {
            r = raw.getRef();
            key.num = r.num;
            key.gen = r.gen;
            keyed = true;
        } else {
            r.num = i;
            if (!fontDictRef) {
                r.gen = kInventedGenNoRef;
            } else {
                r.gen = fontDictRef->num > INT_MAX - kInventedGenBase
                            ? INT_MAX
                            : kInventedGenBase + fontDictRef->num;
                key.num = fontDictRef->num;
                key.gen = fontDictRef->gen;
                key.name = tag;
                keyed = true;
            }
        }
        GfxFont* kept = (cache && keyed) ? cache->lookup(key) : nullptr;
        if (kept) {
            raw.free();
            // The language is read from the font's Unicode map, which never changes once built:
            // found once on the kept font, every copy carries it instead of reading the map again.
            kept->getFontLanguage();
            fonts[i] = kept->copyForResource(tag, r);
            continue;
        }
        Object obj;
        raw.fetch(xref, &obj);
        if (!obj.isDict()) {
            error(errSyntaxError, -1, "font resource is not a dictionary");
        } else {
            GfxFont* font = GfxFont::makeFont(xref, tag, r, obj.getDict());
            if (!font->isOk()) {
                delete font;
            } else if (cache && keyed) {
                // The cache keeps the font as built; this level writes into its own copy.
                GfxFont* copy = nullptr;
                try {
                    copy = font->copyForResource(tag, r);
                } catch (...) {
                    delete font;
                    throw;
                }
                if (copy) {
                    try {
                        cache->insert(key, font); // takes font over, even when it throws
                    } catch (...) {
                        delete copy;
                        throw;
                    }
                    fonts[i] = copy;
                } else {
                    fonts[i] = font;
                }
            } else {
                fonts[i] = font;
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
