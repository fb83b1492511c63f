// The glyph name of each code of a simple font: a predefined base encoding, the embedded
// program's own encoding or the standard font's, then the Differences array.
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/FontEncodingTables.h"
#include "pdf/fonts/encodings/PredefinedCharSets.h"
#include "pdf/fonts/fofi/FoFiType1.h"
#include "pdf/fonts/fofi/FoFiType1C.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"

namespace {

// PDFDocEncoding's names by code: codes 0 to 23 have none.
const char* const* pdfDocEncodingByCode()
{
    static const char* table[256];
    static const bool filled = [] {
        for (int c = 24; c < 256; ++c) {
            table[c] = PDFDocEncodingNames[c - 24];
        }
        return true;
    }();
    (void)filled;
    return table;
}

struct BaseEncodingName {
    const char* name;
    int charSet;
};

const BaseEncodingName kBaseEncodings[] = {
    {"MacRomanEncoding", kPredefinedCharSetMacRoman},
    {"MacExpertEncoding", kPredefinedCharSetMacExpert},
    {"WinAnsiEncoding", kPredefinedCharSetWinAnsi},
    {"PDFDocEncoding", kPredefinedCharSetPDFDoc},
    {"Symbol", kPredefinedCharSetAdobeSymbol},
    {"ZapfDingbats", kPredefinedCharSetZapfDingbats},
};

const char* const* namesOfCharSet(int charSet)
{
    switch (charSet) {
    case kPredefinedCharSetWinAnsi:
        return AdobeWinAnsiEncodingNames;
    case kPredefinedCharSetMacRoman:
        return MacRomanEncodingNames;
    case kPredefinedCharSetMacExpert:
        return MacExpertEncodingNames;
    case kPredefinedCharSetAdobeSymbol:
        return AdobeSymbolEncodingNames;
    case kPredefinedCharSetZapfDingbats:
        return ZapfEncodingNames;
    case kPredefinedCharSetPDFDoc:
        return pdfDocEncodingByCode();
    default:
        return nullptr;
    }
}

} // namespace

void Gfx8BitFont::readEncoding(XRef* xref, Dict* fontDict, BuiltinFont* builtinFont)
{
    const char* const* baseEnc = nullptr;
    bool baseEncFromFontFile = false;
    hasEncoding = false;
    usesMacRomanEnc = false;

    Object encObj, baseName;
    fontDict->lookup("Encoding", &encObj);
    if (encObj.isName()) {
        encObj.copy(&baseName);
    } else if (encObj.isDict()) {
        encObj.dictLookup("BaseEncoding", &baseName);
    }
    if (baseName.isName()) {
        for (const BaseEncodingName& b : kBaseEncodings) {
            if (baseName.isName(b.name)) {
                baseEnc = namesOfCharSet(b.charSet);
                predefinedCharSet = b.charSet;
                hasEncoding = true;
                usesMacRomanEnc = b.charSet == kPredefinedCharSetMacRoman;
                break;
            }
        }
    }
    baseName.free();

    if (base14 && (!std::strcmp(base14->base14Name, "Symbol") ||
                   !std::strcmp(base14->base14Name, "ZapfDingbats"))) {
        flags |= kFontFlagSymbolic;
        hasEncoding = true;
        predefinedCharSet = !std::strcmp(base14->base14Name, "Symbol")
                                ? kPredefinedCharSetAdobeSymbol
                                : kPredefinedCharSetZapfDingbats;
        baseEnc = namesOfCharSet(predefinedCharSet);
    }

    // The embedded program: its own name, and its encoding where the dictionary names none.
    FoFiType1* ff1 = nullptr;
    FoFiType1C* ffC = nullptr;
    char* buf = nullptr;
    if (embFontID.num >= 0 && (type == GfxFontType::Type1 || type == GfxFontType::Type1C)) {
        int len = 0;
        buf = readEmbFontFile(xref, &len);
        if (buf) {
            const char* progName = nullptr;
            const char* const* progEnc = nullptr;
            if (type == GfxFontType::Type1) {
                ff1 = FoFiType1::make(buf, len);
                progName = ff1->getName();
                progEnc = ff1->getEncoding();
            } else if ((ffC = FoFiType1C::make(buf, len))) {
                progName = ffC->getName();
                progEnc = ffC->getEncoding();
            }
            if (progName) {
                delete embeddedFontName;
                embeddedFontName = new GString(progName);
            }
            if (!baseEnc && progEnc) {
                baseEnc = progEnc;
                baseEncFromFontFile = true;
            }
        }
    }

    if (!baseEnc) {
        if (!builtinFont || embFontID.num >= 0) {
            baseEnc =
                type == GfxFontType::TrueType ? AdobeWinAnsiEncodingNames : StandardEncodingNames;
        } else {
            baseEnc = builtinFont->defaultBaseEnc;
            hasEncoding = true;
        }
    }

    for (int c = 0; c < 256; ++c) {
        const char* n = baseEnc ? baseEnc[c] : nullptr;
        if (n && baseEncFromFontFile) {
            enc[c] = copyString(n);
            encFree[c] = true;
        } else {
            enc[c] = const_cast<char*>(n);
            encFree[c] = false;
        }
    }
    if (type == GfxFontType::Type1C && baseEncFromFontFile) {
        for (int c = 0; c < 256; ++c) {
            if (!enc[c] && StandardEncodingNames[c]) {
                enc[c] = const_cast<char*>(StandardEncodingNames[c]);
                encFree[c] = false;
            }
        }
    }

    Object diffs;
    if (encObj.isDict() && encObj.dictLookup("Differences", &diffs)->isArray()) {
        hasEncoding = true;
        // 64 bits: a code near INT_MAX followed by names must not overflow.
        long long code = 0;
        for (int i = 0; i < diffs.arrayGetLength(); ++i) {
            Object elem;
            diffs.arrayGet(i, &elem);
            if (elem.isInt()) {
                code = elem.getInt();
            } else if (elem.isName()) {
                if (code >= 0 && code < 256) {
                    if (encFree[code]) {
                        gfree(enc[code]);
                    }
                    enc[code] = copyString(elem.getName());
                    encFree[code] = true;
                }
                ++code;
            } else {
                error(errSyntaxError, -1,
                      "Wrong type in font encoding resource differences ({0:s})",
                      elem.getTypeName());
            }
            elem.free();
        }
    }
    diffs.free();
    encObj.free();

    delete ff1;
    delete ffC;
    gfree(buf);
}
