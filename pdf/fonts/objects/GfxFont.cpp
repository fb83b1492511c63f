/*
 * Holds the state and reading steps that simple and composite fonts have in common. The
 * constructor sets defaults, and readFontDescriptor replaces them where the dictionary supplies
 * usable values. Copies go through copyBaseFrom, which duplicates the strings but shares the
 * Unicode map by reference count. The ToUnicode and font program readers pull blocks until the
 * data ends or a size bound is reached, so stream length alone never decides memory use.
 */
#include "pdf/fonts/objects/GfxFont.h"

#include <cmath>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/fonts/encodings/PredefinedCharSets.h"
#include "pdf/streams/Stream.h"

namespace {

// A ToUnicode CMap of a full 16-bit code space is about a MiB of text; a stream that decodes
// to far more is a hostile one and is cut here rather than held in memory whole.
constexpr int kMaxToUnicodeSize = 16 * 1024 * 1024;

constexpr int kEmbFontFileFirstSize = 4096;

} // namespace

// ok starts false, so the font counts as unusable until it is set later. The ascent and descent
// given here stay when the descriptor has none or has values out of range.
GfxFont::GfxFont(const char* tagA, Ref idA, GString* nameA, GfxFontType typeA, Ref embFontIDA)
    : tag(new GString(tagA)), id(idA), name(nameA), nameReplace(nullptr), type(typeA),
      flags(kFontFlagSerif), embeddedFontName(nullptr), charSet(nullptr), embFontID(embFontIDA),
      fontMat{1, 0, 0, 1, 0, 0}, fontBBox{0, 0, 0, 0}, missingWidth(0), ascent(0.95),
      descent(-0.35), ok(false), ctu(nullptr), blankSpaceWidth(0), fontLanguage(0)
{
    resourceName[0] = '\0';
}

GfxFont::~GfxFont()
{
    delete tag;
    delete name;
    delete nameReplace;
    delete embeddedFontName;
    delete charSet;
}

// other must be a different font, because each string here is freed before other's is read. The
// ctu pointer is overwritten without giving back a reference, so this font must not hold a map
// yet.
void GfxFont::copyBaseFrom(GfxFont* other)
{
    // tag and id were set by the constructor; the copy starts with no look-up name, as a font
    // just built does.
    delete name;
    name = other->name ? other->name->copy() : nullptr;
    delete nameReplace;
    nameReplace = other->nameReplace ? other->nameReplace->copy() : nullptr;
    type = other->type;
    flags = other->flags;
    delete embeddedFontName;
    embeddedFontName = other->embeddedFontName ? other->embeddedFontName->copy() : nullptr;
    delete charSet;
    charSet = other->charSet ? other->charSet->copy() : nullptr;
    embFontID = other->embFontID;
    for (int i = 0; i < 6; ++i) {
        fontMat[i] = other->fontMat[i];
    }
    for (int i = 0; i < 4; ++i) {
        fontBBox[i] = other->fontBBox[i];
    }
    missingWidth = other->missingWidth;
    ascent = other->ascent;
    descent = other->descent;
    ok = other->ok;
    ctu = other->ctu;
    if (ctu) {
        ctu->incRefCnt();
    }
    blankSpaceWidth = other->blankSpaceWidth;
    fontLanguage = other->fontLanguage;
}

GfxFont* GfxFont::copyForResource(const char*, Ref)
{
    return nullptr;
}

size_t GfxFont::estimatedSize()
{
    // The Unicode map dominates for composite fonts; a map shared with other fonts is counted
    // in full all the same, which only makes the bound stricter.
    size_t bytes = sizeof(GfxFont);
    if (ctu) {
        bytes += static_cast<size_t>(ctu->getLength()) * sizeof(Unicode);
    }
    return bytes;
}

const char* GfxFont::GetAdobeCharName(int charSet, const char* const* names, int code)
{
    // A names table must have 256 entries, since this is the only range check before it is
    // indexed. A table wins over charSet, even where its entry for code is null.
    if (code < 0 || code >= 256) {
        return nullptr;
    }
    if (names) {
        return names[code];
    }
    if (charSet != 0) {
        return PDF_CharNameFromPredefinedCharSet(charSet, code);
    }
    return nullptr;
}

bool GfxFont::matches(const char* tagA)
{
    return tagA && !tag->cmp(tagA);
}

void GfxFont::setName(GString* nameA)
{
    if (nameA != name) {
        delete name;
    }
    name = nameA;
}

void GfxFont::setNameReplace(GString* nameReplaceA)
{
    if (nameReplaceA != nameReplace) {
        delete nameReplace;
    }
    nameReplace = nameReplaceA;
}

void GfxFont::setResourceName(const char* nameA)
{
    if (!nameA) {
        resourceName[0] = '\0';
        return;
    }
    size_t n = std::strlen(nameA);
    // One byte is reserved for the terminator, so 63 are kept: a 70-byte name loses its last 7,
    // and names that differ only there become equal.
    if (n > kFontResourceNameSize - 1) {
        n = kFontResourceNameSize - 1;
    }
    std::memcpy(resourceName, nameA, n);
    resourceName[n] = '\0';
}

const char* GfxFont::nameForLog()
{
    return name ? name->getCString() : "";
}

// A width near zero means not computed yet. The guess depends on the flags at that first call; a
// later setFlags does not change the cached value.
double GfxFont::getBlankSpaceWidth()
{
    if (blankSpaceWidth < 1e-5) {
        blankSpaceWidth = isFixedWidth() ? 1.0 : 0.5;
    }
    return blankSpaceWidth;
}

double GfxFont::getBlankSpaceWidth(double observed)
{
    // Called first so that there is a width to compare with: with 0.5 cached, an observed 0.25 is
    // stored, and a later 0.3 then changes nothing.
    getBlankSpaceWidth();
    if (observed > 1e-5 && (blankSpaceWidth < 1e-5 || blankSpaceWidth > observed)) {
        blankSpaceWidth = observed;
    }
    return blankSpaceWidth;
}

void GfxFont::readFontDescriptor(XRef*, Dict* fontDict)
{
    // Both are reset before the descriptor is looked up, so a font without one ends up serif with
    // a missing width of 0.
    flags = kFontFlagSerif;
    missingWidth = 0;

    Object desc;
    if (!fontDict->lookup("FontDescriptor", &desc)->isDict()) {
        desc.free();
        return;
    }
    Object obj;
    if (desc.dictLookup("Flags", &obj)->isInt()) {
        flags = static_cast<unsigned int>(obj.getInt());
    }
    obj.free();
    if (desc.dictLookup("FontName", &obj)->isName()) {
        delete embeddedFontName;
        embeddedFontName = new GString(obj.getName());
    }
    obj.free();
    desc.dictLookup("CharSet", &obj);
    if (obj.isString() || obj.isName()) {
        delete charSet;
        charSet = obj.isString() ? obj.getString()->copy() : new GString(obj.getName());
    }
    obj.free();
    if (desc.dictLookup("MissingWidth", &obj)->isNum()) {
        missingWidth = obj.getNum();
    }
    obj.free();
    // Values at or beyond three em are broken descriptors: the defaults serve better.
    if (desc.dictLookup("Ascent", &obj)->isNum()) {
        // Thousandths become units of font size: 905 gives 0.905, while 3500 gives 3.5 and leaves
        // the earlier ascent in place.
        double t = std::fabs(obj.getNum() * 0.001);
        if (t != 0 && t < 3) {
            ascent = t;
        }
    }
    obj.free();
    if (desc.dictLookup("Descent", &obj)->isNum()) {
        // The sign is forced negative, so 212 and -212 both give -0.212.
        double t = -std::fabs(obj.getNum() * 0.001);
        if (t != 0 && t > -3) {
            descent = t;
        }
    }
    obj.free();
    if (desc.dictLookup("FontBBox", &obj)->isArray()) {
        // A short array fills only the leading entries; the others, and those with a non-numeric
        // element, keep their earlier values.
        for (int i = 0; i < 4 && i < obj.arrayGetLength(); ++i) {
            Object elem;
            if (obj.arrayGet(i, &elem)->isNum()) {
                fontBBox[i] = elem.getNum() * 0.001;
            }
            elem.free();
        }
    }
    obj.free();
    desc.free();
}

CharCodeToUnicode* GfxFont::readToUnicodeCMap(Dict* fontDict, int nBits, CharCodeToUnicode* ctuA)
{
    Object obj;
    if (!fontDict->lookup("ToUnicode", &obj)->isStream()) {
        obj.free();
        return nullptr;
    }
    GString* buf = new GString();
    obj.streamReset();
    char block[4096];
    int n;
    // The length is tested before each read, so the buffer can pass the bound by at most 4095
    // bytes.
    while (buf->getLength() < kMaxToUnicodeSize &&
           (n = obj.streamGetBlock(block, static_cast<int>(sizeof(block)))) > 0) {
        buf->append(block, n);
    }
    obj.streamClose();
    obj.free();
    QV_LOG("%s自带ToUnicode", nameForLog());
    CharCodeToUnicode* result;
    if (ctuA) {
        ctuA->mergeCMap(buf, nBits);
        result = ctuA;
    } else {
        result = CharCodeToUnicode::parseCMap(buf, nBits);
    }
    delete buf;
    return result;
}

char* GfxFont::readEmbFontFile(XRef* xref, int* len)
{
    *len = 0;
    Object refObj, strObj;
    refObj.initRef(embFontID.num, embFontID.gen);
    refObj.fetch(xref, &strObj);
    refObj.free();
    if (!strObj.isStream()) {
        error(errSyntaxError, -1, "Embedded font file is not a stream");
        strObj.free();
        // Marks the font as having no embedded program, so getEmbeddedFontID answers false from
        // here on.
        embFontID.num = -1;
        return nullptr;
    }
    Stream* str = strObj.getStream();
    str->reset();
    char* buf = readFontProgram(str, kMaxEmbeddedFontFileSize, len);
    str->close();
    strObj.free();
    return buf;
}

char* GfxFont::readFontProgram(Stream* str, int maxLen, int* len)
{
    // Doubling keeps the copies linear in the program's size; maxLen bounds hostile streams.
    char* buf = nullptr;
    int size = 0;
    int n = 0;
    for (;;) {
        if (n == size) {
            if (size >= maxLen) {
                // A buffer full at maxLen may hold the stream exactly; peeking at the next
                // character tells that from a longer one. Either way the bytes read so far are
                // returned.
                if (str->lookChar() != EOF) {
                    error(errSyntaxError, -1, "Embedded font file is too large");
                }
                break;
            }
            // Comparing with maxLen / 2 keeps the doubling from overflowing int. With maxLen 10000
            // the sizes run 4096, 8192, 10000.
            int newSize = size == 0 ? kEmbFontFileFirstSize : size > maxLen / 2 ? maxLen : size * 2;
            if (newSize > maxLen) {
                newSize = maxLen;
            }
            buf = static_cast<char*>(grealloc(buf, newSize));
            size = newSize;
        }
        int got = str->getBlock(buf + n, size - n);
        if (got <= 0) {
            break;
        }
        n += got;
    }
    // The first buffer is allocated before anything is read, so an empty stream has to free it for
    // the caller to get null.
    if (n == 0) {
        gfree(buf);
        buf = nullptr;
    }
    *len = n;
    return buf;
}
