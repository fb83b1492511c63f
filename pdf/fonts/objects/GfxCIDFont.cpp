#include "pdf/fonts/objects/GfxCIDFont.h"

#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/maps/CMap.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/streams/Stream.h"

namespace {

// A CID TrueType program has at most 65,536 glyphs, so no longer map is meaningful.
constexpr int kMaxCIDToGIDLen = 65536;

} // namespace

GfxCIDFont::GfxCIDFont(XRef* xref, const char* tagA, Ref idA, GString* nameA, GfxFontType typeA,
                       Ref embFontIDA, Dict* fontDict)
    : GfxFont(tagA, idA, nameA, typeA, embFontIDA), collection(nullptr), cMap(nullptr),
      ctuUsesCharCode(true), defWidth(1.0), defHeight(-1.0), defVY(0.88), exceps(nullptr),
      nExceps(0), excepsV(nullptr), nExcepsV(0), cidToGID(nullptr), cidToGIDLen(0)
{
    if (QVLogIsEnabled()) {
        QVLog("%s", "");
        QVLog("New GfxCIDFont(%s):%s", tag->getCString(), nameForLog());
    }

    Object descendants, desFont;
    desFont.initNull();
    if (!fontDict->lookup("DescendantFonts", &descendants)->isArray() ||
        descendants.arrayGetLength() == 0) {
        error(errSyntaxError, -1, "Missing or empty DescendantFonts entry in Type 0 font");
    } else if (!descendants.arrayGet(0, &desFont)->isDict()) {
        error(errSyntaxError, -1, "Bad descendant font in Type 0 font");
    } else {
        Dict* desFontDict = desFont.getDict();
        QV_LOG("[GfxCIDFont] Get info from font descriptor: %s", nameForLog());
        readFontDescriptor(xref, desFontDict);
        QV_LOG("[GfxCIDFont] Get info from font descriptor-End: %s", nameForLog());
        if (readCIDSystemInfo(desFontDict)) {
            readToUnicode(fontDict);
            applyUnicodeToUnicode();
            if (readCMap(fontDict)) {
                if (type == GfxFontType::CIDType2 || type == GfxFontType::CIDType2OT) {
                    readCIDToGIDMap(desFontDict);
                }
                readWidths(desFontDict);
                readVerticalWidths(desFontDict);
                ok = true;
            }
        }
    }
    desFont.free();
    descendants.free();
}

GfxCIDFont::~GfxCIDFont()
{
    delete collection;
    if (cMap) {
        cMap->decRefCnt();
    }
    if (ctu) {
        ctu->decRefCnt();
    }
    gfree(exceps);
    gfree(excepsV);
    gfree(cidToGID);
}

GfxCIDFont::GfxCIDFont(GfxCIDFont* other, const char* tagA, Ref idA)
    : GfxFont(tagA, idA, nullptr, other->type, other->embFontID),
      collection(other->collection ? other->collection->copy() : nullptr), cMap(other->cMap),
      ctuUsesCharCode(other->ctuUsesCharCode), ctuShared(other->ctuShared),
      defWidth(other->defWidth), defHeight(other->defHeight), defVY(other->defVY), exceps(nullptr),
      nExceps(0), excepsV(nullptr), nExcepsV(0), cidToGID(nullptr), cidToGIDLen(0)
{
    if (cMap) {
        cMap->incRefCnt();
    }
    copyBaseFrom(other);
    if (other->nExceps > 0) {
        exceps = static_cast<GfxFontCIDWidthExcep*>(
            gmallocn(other->nExceps, sizeof(GfxFontCIDWidthExcep)));
        std::memcpy(exceps, other->exceps,
                    static_cast<size_t>(other->nExceps) * sizeof(GfxFontCIDWidthExcep));
        nExceps = other->nExceps;
    }
    if (other->nExcepsV > 0) {
        excepsV = static_cast<GfxFontCIDWidthExcepV*>(
            gmallocn(other->nExcepsV, sizeof(GfxFontCIDWidthExcepV)));
        std::memcpy(excepsV, other->excepsV,
                    static_cast<size_t>(other->nExcepsV) * sizeof(GfxFontCIDWidthExcepV));
        nExcepsV = other->nExcepsV;
    }
    if (other->cidToGID) {
        // An empty map stays a map (non-null), as the original has it.
        const int n = other->cidToGIDLen > 0 ? other->cidToGIDLen : 1;
        cidToGID = static_cast<int*>(gmallocn(n, sizeof(int)));
        std::memcpy(cidToGID, other->cidToGID,
                    static_cast<size_t>(other->cidToGIDLen) * sizeof(int));
        cidToGIDLen = other->cidToGIDLen;
    }
}

GfxFont* GfxCIDFont::copyForResource(const char* tagA, Ref idA)
{
    return new GfxCIDFont(this, tagA, idA);
}

size_t GfxCIDFont::estimatedSize()
{
    return GfxFont::estimatedSize() + sizeof(GfxCIDFont) - sizeof(GfxFont) +
           static_cast<size_t>(nExceps) * sizeof(GfxFontCIDWidthExcep) +
           static_cast<size_t>(nExcepsV) * sizeof(GfxFontCIDWidthExcepV) +
           static_cast<size_t>(cidToGIDLen) * sizeof(int);
}

bool GfxCIDFont::readCIDSystemInfo(Dict* desFontDict)
{
    Object info;
    if (!desFontDict->lookup("CIDSystemInfo", &info)->isDict()) {
        error(errSyntaxError, -1, "Missing CIDSystemInfo dictionary in Type 0 descendant font");
        info.free();
        return false;
    }
    Object registry, ordering;
    info.dictLookup("Registry", &registry);
    info.dictLookup("Ordering", &ordering);
    bool good = registry.isString() && ordering.isString();
    if (good) {
        collection = registry.getString()->copy()->append('-')->append(ordering.getString());
    } else {
        error(errSyntaxError, -1, "Invalid CIDSystemInfo dictionary in Type 0 descendant font");
    }
    registry.free();
    ordering.free();
    info.free();
    return good;
}

void GfxCIDFont::readToUnicode(Dict* fontDict)
{
    QV_LOG("[GfxCIDFont] Look for a ToUnicode CMap: %s", nameForLog());
    ctu = readToUnicodeCMap(fontDict, 16, nullptr);
    if (ctu) {
        return;
    }
    ctuUsesCharCode = false;
    if (!collection->cmp("Adobe-Identity") || !collection->cmp("Adobe-UCS")) {
        ctu = CharCodeToUnicode::makeIdentityMapping();
        return;
    }
    ctu = globalParams ? globalParams->getCIDToUnicode(collection) : nullptr;
    if (ctu) {
        ctuShared = true;
    } else {
        error(errSyntaxError, -1, "Unknown character collection '{0:t}'", collection);
    }
}

void GfxCIDFont::applyUnicodeToUnicode()
{
    QV_LOG("[GfxCIDFont] Look for a Unicode-to-Unicode mapping: %s", nameForLog());
    if (!name || !globalParams) {
        return;
    }
    CharCodeToUnicode* utu = globalParams->getUnicodeToUnicode(name);
    if (!utu) {
        return;
    }
    if (!ctu) {
        ctu = utu;
        return;
    }
    if (ctuShared) {
        // The collection's map is shared through the configuration: change a copy of it.
        CharCodeToUnicode* own = ctu->copy();
        ctu->decRefCnt();
        ctu = own;
        ctuShared = false;
    }
    QV_LOG("[GfxCIDFont] ctu1: %s", nameForLog());
    CharCode n = ctu->getLength();
    for (CharCode i = 0; i < n; ++i) {
        Unicode u[8];
        if (ctu->mapToUnicode(i, u, 8) < 1) {
            continue;
        }
        Unicode u2[8];
        int n2 = utu->mapToUnicode(u[0], u2, 8);
        if (n2 > 0) {
            ctu->setMapping(i, u2, n2);
        }
    }
    QV_LOG("[GfxCIDFont] ctu2: %s", nameForLog());
    utu->decRefCnt();
}

bool GfxCIDFont::readCMap(Dict* fontDict)
{
    Object encObj;
    if (fontDict->lookup("Encoding", &encObj)->isNull()) {
        QV_LOG("[GfxCIDFont] 错误, Missing Encoding entry in Type 0 font: %s",
               collection->getCString());
        error(errSyntaxError, -1, "Missing Encoding entry in Type 0 font");
        encObj.free();
        return false;
    }
    // The parse reaches the configuration's CMap cache through its own locked look-ups.
    cMap = CMap_pdf::parse(nullptr, collection, &encObj);
    encObj.free();
    if (!cMap) {
        QV_LOG("[GfxCIDFont] 错误, 未找到cMap for Encoding/Collection: %s",
               collection->getCString());
        return false;
    }
    QV_LOG("[GfxCIDFont] 找到cMap for Encoding/Collection: %s", collection->getCString());
    return true;
}

void GfxCIDFont::readCIDToGIDMap(Dict* desFontDict)
{
    Object obj;
    desFontDict->lookup("CIDToGIDMap", &obj);
    if (obj.isStream()) {
        int size = 64;
        cidToGID = static_cast<int*>(gmallocn(size, sizeof(int)));
        cidToGIDLen = 0;
        obj.streamReset();
        int c1, c2;
        while (cidToGIDLen < kMaxCIDToGIDLen && (c1 = obj.streamGetChar()) != EOF &&
               (c2 = obj.streamGetChar()) != EOF) {
            if (cidToGIDLen == size) {
                size *= 2;
                cidToGID = static_cast<int*>(greallocn(cidToGID, size, sizeof(int)));
            }
            cidToGID[cidToGIDLen++] = (c1 << 8) + c2;
        }
        obj.streamClose();
    } else if (!obj.isName("Identity") && !obj.isNull()) {
        error(errSyntaxError, -1, "Invalid CIDToGIDMap entry in CID font");
    }
    obj.free();
}

int GfxCIDFont::getWMode()
{
    return cMap ? cMap->getWMode() : 0;
}

int GfxCIDFont::getNextChar(const char* s, int len, CharCode* code, Unicode* u, int uSize,
                            int* uLen, double* dx, double* dy, double* ox, double* oy)
{
    QV_LOG("GfxCIDFont[%s]::getNextChar()", nameForLog());
    *code = 0;
    *uLen = 0;
    *dx = *dy = *ox = *oy = 0;
    if (len < 1) {
        return 0;
    }
    if (!cMap) {
        return 1;
    }
    CharCode c = 0;
    int n = 0;
    CID cid = cMap->getCID(s, len, &c, &n);
    // Whatever the CMap answers, one call consumes at least one byte and never more than remain.
    if (n < 1) {
        n = 1;
    } else if (n > len) {
        n = len;
    }
    *code = cid;
    if (ctu && uSize >= 1) {
        *uLen = ctu->mapToUnicode(ctuUsesCharCode ? c : cid, u, uSize);
    }
    if (*uLen < 1 && uSize >= 1 && globalParams && globalParams->getMapUnknownCharNames()) {
        QV_LOG("GfxCIDFont[%s]::getNextChar()=>*uLen < 1, 警告, 无编码, 或者编码错误",
               nameForLog());
        u[0] = cid;
        *uLen = 1;
    }
    if (cMap->getWMode() == 0) {
        *dx = getWidth(cid);
    } else {
        const GfxFontCIDWidthExcepV* e = findExcepV(cid);
        if (e) {
            *dy = e->height;
            *ox = e->vx;
            *oy = e->vy;
        } else {
            *dy = defHeight;
            *ox = defWidth * 0.5;
            *oy = defVY;
        }
    }
    return n;
}

bool GfxCIDFont::isUnicodeCompatible()
{
    return ctu != nullptr || (cMap && cMap->getCollection());
}

CharCodeToUnicode* GfxCIDFont::getToUnicode()
{
    if (ctu) {
        ctu->incRefCnt();
    }
    return ctu;
}

GString* GfxCIDFont::getCollection()
{
    return cMap ? cMap->getCollection() : nullptr;
}
