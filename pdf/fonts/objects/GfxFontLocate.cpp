// Finding a font's program: embedded, an external file, a system font, a resident PostScript
// font or a standard substitute. Every file is reached through the configuration's lookups,
// which refuse names with path separators, and is identified before it is used.
#include <memory>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/config/GlobalParamsTypes.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/fonts/BuiltinFontTables.h"
#include "pdf/fonts/fofi/FoFiIdentifier.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "pdf/fonts/objects/GfxCIDFont.h"
#include "pdf/fonts/objects/GfxFontLoc.h"

namespace {

// Fixed width 0, serif 8, other 4; plus 2 when bold, plus 1 when italic.
const char* const base14SubstFonts[12] = {
    "Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
    "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic"};

bool embeddingOn(GfxFontType type)
{
    switch (type) {
    case GfxFontType::Type1:
    case GfxFontType::Type1C:
    case GfxFontType::Type1COT:
        return globalParams->getPSEmbedType1();
    case GfxFontType::TrueType:
    case GfxFontType::TrueTypeOT:
        return globalParams->getPSEmbedTrueType();
    case GfxFontType::CIDType0:
    case GfxFontType::CIDType0C:
    case GfxFontType::CIDType0COT:
        return globalParams->getPSEmbedCIDPostScript();
    case GfxFontType::CIDType2:
    case GfxFontType::CIDType2OT:
        return globalParams->getPSEmbedCIDTrueType();
    default:
        return false;
    }
}

GfxFontLoc* residentLoc(GString* psName)
{
    GfxFontLoc* loc = new GfxFontLoc();
    loc->locType = GfxFontLocType::Resident;
    loc->fontType = GfxFontType::Type1;
    loc->path = psName;
    return loc;
}

} // namespace

GfxFontLoc::GfxFontLoc()
    : locType(GfxFontLocType::Embedded), fontType(GfxFontType::Unknown), embFontID{-1, -1},
      path(nullptr), encoding(nullptr), wMode(0), substIdx(-1)
{ }

GfxFontLoc::~GfxFontLoc()
{
    delete path;
    delete encoding;
}

GfxFontLoc* GfxFont::getExternalFont(GString* path, bool cid)
{
    if (!path) {
        return nullptr;
    }
    GfxFontType fontType;
    switch (FoFiIdentifier::identifyFile(path->getCString())) {
    case fofiFileType1Text:
    case fofiFileType1Segmented:
        fontType = GfxFontType::Type1;
        break;
    case fofiFileCFF8Bit:
        fontType = GfxFontType::Type1C;
        break;
    case fofiFileCFFCID:
        fontType = GfxFontType::CIDType0C;
        break;
    case fofiFileTrueType:
    case fofiFileTrueTypeCollection:
        fontType = cid ? GfxFontType::CIDType2 : GfxFontType::TrueType;
        break;
    case fofiFileOpenTypeCFF8Bit:
        fontType = GfxFontType::Type1COT;
        break;
    case fofiFileOpenTypeCFFCID:
        fontType = GfxFontType::CIDType0COT;
        break;
    default:
        delete path;
        return nullptr;
    }
    // A composite font needs a CID-keyed program, a simple one an 8-bit program.
    if (isCIDFontType(fontType) != cid) {
        delete path;
        return nullptr;
    }
    GfxFontLoc* loc = new GfxFontLoc();
    loc->locType = GfxFontLocType::External;
    loc->fontType = fontType;
    loc->path = path;
    return loc;
}

GfxFontLoc* GfxFont::locateBase14Font(GString* base14Name)
{
    return getExternalFont(globalParams->findFontFile(base14Name), false);
}

GfxFontLoc* GfxFont::locateFont(XRef* xref, bool forPostScript)
{
    if (type == GfxFontType::Type3 || !globalParams) {
        return nullptr;
    }
    bool cid = isCIDFont();

    // The program in the PDF.
    if (embFontID.num >= 0) {
        Object refObj, strObj;
        refObj.initRef(embFontID.num, embFontID.gen);
        refObj.fetch(xref, &strObj);
        refObj.free();
        bool isStream = strObj.isStream();
        strObj.free();
        if (!isStream) {
            error(errSyntaxError, -1, "Embedded font object is wrong type");
        } else if (!forPostScript || embeddingOn(type)) {
            GfxFontLoc* loc = new GfxFontLoc();
            loc->locType = GfxFontLocType::Embedded;
            loc->fontType = type;
            loc->embFontID = embFontID;
            return loc;
        }
    }

    const Base14FontMapEntry* base14 = nullptr;
    if (!cid && name) {
        base14 = findBase14FontMapEntry(name->getCString());
    }
    if (forPostScript && !cid && name) {
        if (globalParams->getPSFontPassthrough()) {
            return residentLoc(name->copy());
        }
        if (base14) {
            return residentLoc(new GString(base14->base14Name));
        }
    }

    // An external file named after the font, then the standard font's file.
    if (name) {
        if (GfxFontLoc* loc = getExternalFont(globalParams->findFontFile(name), cid)) {
            return loc;
        }
    }
    if (base14) {
        GString* base14Name = new GString(base14->base14Name);
        GfxFontLoc* loc = locateBase14Font(base14Name);
        delete base14Name;
        if (loc) {
            return loc;
        }
    }

    // An installed font of that name.
    if (name) {
        SysFontType sysType;
        int faceIndex = 0;
        if (GString* path = globalParams->findSystemFontFile(name, &sysType, &faceIndex)) {
            bool trueType = sysType == sysFontTTF || sysType == sysFontTTC;
            if (trueType || (!cid && (sysType == sysFontPFA || sysType == sysFontPFB))) {
                GfxFontLoc* loc = new GfxFontLoc();
                loc->locType = GfxFontLocType::External;
                loc->fontType = trueType ? (cid ? GfxFontType::CIDType2 : GfxFontType::TrueType)
                                         : GfxFontType::Type1;
                loc->path = path;
                return loc;
            }
            delete path;
        }
    }

    if (cid) {
        GfxCIDFont* cidFont = static_cast<GfxCIDFont*>(this);
        GString* collection = cidFont->getCollection();
        int wMode = getWMode();
        if (forPostScript) {
            PSFontParam16* p = name ? globalParams->getPSResidentFont16(name, wMode) : nullptr;
            if (!p && collection) {
                p = globalParams->getPSResidentFontCC(collection, wMode);
                if (p) {
                    error(errSyntaxWarning, -1, "Substituting font '{0:t}' for '{1:t}'",
                          p->psFontName, name ? name : collection);
                }
            }
            if (p) {
                GfxFontLoc* loc = new GfxFontLoc();
                loc->locType = GfxFontLocType::Resident;
                loc->fontType = GfxFontType::CIDType0;
                loc->path = p->psFontName->copy();
                loc->encoding = p->encoding ? p->encoding->copy() : nullptr;
                loc->wMode = p->wMode;
                return loc;
            }
        }
        if (collection) {
            if (GfxFontLoc* loc = getExternalFont(globalParams->findCCFontFile(collection), true)) {
                error(errSyntaxWarning, -1, "Substituting font '{0:t}' for '{1:t}'", loc->path,
                      name ? name : collection);
                return loc;
            }
        }
        return nullptr;
    }

    // A standard font of the same style in its place.
    int substIdx = isFixedWidth() ? 0 : isSerif() ? 8 : 4;
    if (isBold()) {
        substIdx += 2;
    }
    if (isItalic()) {
        substIdx += 1;
    }
    GString* substName = new GString(base14SubstFonts[substIdx]);
    GfxFontLoc* loc;
    if (forPostScript) {
        loc = residentLoc(substName->copy());
    } else {
        loc = locateBase14Font(substName);
    }
    if (loc) {
        error(errSyntaxWarning, -1, "Substituting font '{0:s}' for '{1:t}'",
              base14SubstFonts[substIdx], name ? name : substName);
        loc->substIdx = substIdx;
    }
    delete substName;
    return loc;
}
