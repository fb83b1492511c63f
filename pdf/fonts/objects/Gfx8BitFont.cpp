#include "pdf/fonts/objects/Gfx8BitFont.h"

#include <cstring>
#include <string>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/encodings/PredefinedCharSets.h"

Gfx8BitFont::Gfx8BitFont(XRef* xref, const char* tagA, Ref idA, GString* nameA, GfxFontType typeA,
                         Ref embFontIDA, Dict* fontDict)
    : GfxFont(tagA, idA, nameA, typeA, embFontIDA), base14(nullptr), hasEncoding(false),
      usesMacRomanEnc(false), predefinedCharSet(0)
{
    for (int i = 0; i < 256; ++i) {
        enc[i] = nullptr;
        encFree[i] = false;
        widths[i] = 0;
    }
    charProcs.initNull();
    resources.initNull();
    if (QVLogIsEnabled()) {
        QVLog("%s", "");
        QVLog("Gfx8BitFont(%s):%s", tag->getCString(), nameForLog());
    }

    BuiltinFont* builtinFont = findBase14();
    readFontDescriptor(xref, fontDict);
    // A standard font drawn from the viewer's own copy has the standard metrics, whatever the
    // descriptor says.
    if (builtinFont && embFontID.num < 0) {
        applyBuiltinMetrics(builtinFont);
    }

    Object obj;
    fontMat[0] = fontMat[3] = 1;
    fontMat[1] = fontMat[2] = fontMat[4] = fontMat[5] = 0;
    if (fontDict->lookup("FontMatrix", &obj)->isArray()) {
        for (int i = 0; i < 6 && i < obj.arrayGetLength(); ++i) {
            Object elem;
            if (obj.arrayGet(i, &elem)->isNum()) {
                fontMat[i] = elem.getNum();
            }
            elem.free();
        }
    }
    obj.free();

    if (type == GfxFontType::Type3) {
        readType3(fontDict);
    }

    readEncoding(xref, fontDict, builtinFont);
    buildToUnicode(fontDict);
    readWidths(fontDict, builtinFont);
    ok = true;
}

Gfx8BitFont::~Gfx8BitFont()
{
    for (int i = 0; i < 256; ++i) {
        if (encFree[i]) {
            gfree(enc[i]);
        }
    }
    charProcs.free();
    resources.free();
    if (ctu) {
        ctu->decRefCnt();
    }
}

Gfx8BitFont::Gfx8BitFont(Gfx8BitFont* other, const char* tagA, Ref idA)
    : GfxFont(tagA, idA, nullptr, other->type, other->embFontID), base14(other->base14),
      hasEncoding(other->hasEncoding), usesMacRomanEnc(other->usesMacRomanEnc),
      predefinedCharSet(other->predefinedCharSet)
{
    copyBaseFrom(other);
    for (int i = 0; i < 256; ++i) {
        encFree[i] = other->encFree[i];
        enc[i] = (other->encFree[i] && other->enc[i]) ? copyString(other->enc[i]) : other->enc[i];
        widths[i] = other->widths[i];
    }
    other->charProcs.copy(&charProcs);
    other->resources.copy(&resources);
}

GfxFont* Gfx8BitFont::copyForResource(const char* tagA, Ref idA)
{
    return new Gfx8BitFont(this, tagA, idA);
}

size_t Gfx8BitFont::estimatedSize()
{
    return GfxFont::estimatedSize() + sizeof(Gfx8BitFont) - sizeof(GfxFont);
}

BuiltinFont* Gfx8BitFont::findBase14()
{
    BuiltinFont* builtinFont = nullptr;
    if (name) {
        // Blanks, a subset prefix ("ABCDEF+") and anything up to a '*' are not part of the
        // name a standard font is known by.
        std::string key;
        for (int i = 0; i < name->getLength(); ++i) {
            if (name->getChar(i) != ' ') {
                key += name->getChar(i);
            }
        }
        size_t plus = key.find('+');
        if (plus != std::string::npos) {
            key.erase(0, plus + 1);
        }
        size_t star = key.find('*');
        if (star != std::string::npos) {
            key.erase(0, star + 1);
        }
        base14 = findBase14FontMapEntry(key.c_str());
        if (base14) {
            builtinFont = findBuiltinFont(base14->base14Name);
        }
    }
    if (builtinFont) {
        applyBuiltinMetrics(builtinFont);
    } else {
        ascent = 0.95;
        descent = -0.35;
        for (double& v : fontBBox) {
            v = 0;
        }
    }
    return builtinFont;
}

void Gfx8BitFont::applyBuiltinMetrics(BuiltinFont* builtinFont)
{
    ascent = 0.001 * builtinFont->ascent;
    descent = 0.001 * builtinFont->descent;
    for (int i = 0; i < 4; ++i) {
        fontBBox[i] = 0.001 * builtinFont->bbox[i];
    }
}

void Gfx8BitFont::readType3(Dict* fontDict)
{
    Object obj;
    if (fontDict->lookup("FontBBox", &obj)->isArray()) {
        for (int i = 0; i < 4 && i < obj.arrayGetLength(); ++i) {
            Object elem;
            if (obj.arrayGet(i, &elem)->isNum()) {
                fontBBox[i] = elem.getNum();
            }
            elem.free();
        }
    }
    obj.free();
    if (!fontDict->lookup("CharProcs", &charProcs)->isDict()) {
        error(errSyntaxError, -1, "Missing or invalid CharProcs dictionary in Type 3 font");
        charProcs.free();
        charProcs.initNull();
    }
    if (!fontDict->lookup("Resources", &resources)->isDict()) {
        resources.free();
        resources.initNull();
    }
}

double Gfx8BitFont::getBlankSpaceWidth()
{
    if (blankSpaceWidth < 1e-5) {
        double w = widths[32];
        if (w < 1e-5 || w > 1.0) {
            w = isFixedWidth() ? 1.0 : 0.5;
        }
        blankSpaceWidth = w;
    }
    return blankSpaceWidth;
}

int Gfx8BitFont::getNextChar(const char* s, int len, CharCode* code, Unicode* u, int uSize,
                             int* uLen, double* dx, double* dy, double* ox, double* oy)
{
    QV_LOG("Gfx8BitFont[%s]::getNextChar()", nameForLog());
    *dy = *ox = *oy = 0;
    if (len < 1) {
        // Nothing to read: no character, nothing consumed.
        *code = 0;
        *uLen = 0;
        *dx = 0;
        return 0;
    }
    CharCode c = static_cast<unsigned char>(s[0]);
    *code = c;
    *uLen = (ctu && uSize >= 1) ? ctu->mapToUnicode(c, u, uSize) : 0;
    *dx = widths[c];
    return 1;
}

bool Gfx8BitFont::isUnicodeCompatible()
{
    return predefinedCharSet != 0 && predefinedCharSet != kPredefinedCharSetAdobeSymbol &&
           predefinedCharSet != kPredefinedCharSetZapfDingbats;
}

CharCodeToUnicode* Gfx8BitFont::getToUnicode()
{
    if (ctu) {
        ctu->incRefCnt();
    }
    return ctu;
}

Dict* Gfx8BitFont::getCharProcs()
{
    return charProcs.isDict() ? charProcs.getDict() : nullptr;
}

Object* Gfx8BitFont::getCharProc(int code, Object* proc)
{
    if (code >= 0 && code < 256 && enc[code] && charProcs.isDict()) {
        charProcs.dictLookup(enc[code], proc);
    } else {
        proc->initNull();
    }
    return proc;
}

Dict* Gfx8BitFont::getResources()
{
    return resources.isDict() ? resources.getDict() : nullptr;
}
