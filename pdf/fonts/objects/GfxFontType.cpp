// Creation of font objects: the font's type from its dictionary and embedded program.
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/fofi/FoFiIdentifier.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "pdf/fonts/objects/GfxCIDFont.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/streams/Stream.h"

namespace {

int readStreamChar(void* data)
{
    return static_cast<Stream*>(data)->getChar();
}

// The type that the embedded program's kind gives; Unknown when it gives none.
GfxFontType typeOfProgram(FoFiFileType kind, bool isType0)
{
    switch (kind) {
    case fofiFileType1Text:
    case fofiFileType1Segmented:
        return GfxFontType::Type1;
    case fofiFileCFF8Bit:
        return isType0 ? GfxFontType::CIDType0C : GfxFontType::Type1C;
    case fofiFileCFFCID:
        return GfxFontType::CIDType0C;
    case fofiFileTrueType:
    case fofiFileTrueTypeCollection:
        return isType0 ? GfxFontType::CIDType2 : GfxFontType::TrueType;
    case fofiFileOpenTypeCFF8Bit:
        return isType0 ? GfxFontType::CIDType0COT : GfxFontType::Type1COT;
    case fofiFileOpenTypeCFFCID:
        return GfxFontType::CIDType0COT;
    default:
        return GfxFontType::Unknown;
    }
}

// The FontFile3 stream's Subtype applied to the type so far.
void applyFontFile3Subtype(Object* subtype, bool isType0, GfxFontType t, GfxFontType* expectedType,
                           bool* mismatch)
{
    if (subtype->isName("Type1")) {
        *expectedType = isType0 ? GfxFontType::CIDType0 : GfxFontType::Type1;
        *mismatch |= t != GfxFontType::Type1;
    } else if (subtype->isName("Type1C")) {
        bool wasType1 = *expectedType == GfxFontType::Type1 || *expectedType == GfxFontType::Type1C;
        *expectedType = (!isType0 || wasType1) ? GfxFontType::Type1C : GfxFontType::CIDType0C;
        *mismatch |= !wasType1;
    } else if (subtype->isName("TrueType")) {
        *expectedType = (!isType0 || t == GfxFontType::TrueType) ? GfxFontType::TrueType
                                                                 : GfxFontType::CIDType2;
        *mismatch |= t != GfxFontType::TrueType;
    } else if (subtype->isName("CIDFontType0C")) {
        *expectedType =
            (!isType0 && t != GfxFontType::CIDType0) ? GfxFontType::Type1C : GfxFontType::CIDType0C;
        *mismatch |= t != GfxFontType::CIDType0;
    } else if (subtype->isName("OpenType")) {
        switch (t) {
        case GfxFontType::Type1:
            *expectedType = GfxFontType::Type1COT;
            break;
        case GfxFontType::TrueType:
            *expectedType = GfxFontType::TrueTypeOT;
            break;
        case GfxFontType::CIDType0:
            *expectedType = GfxFontType::CIDType0COT;
            break;
        case GfxFontType::CIDType2:
            *expectedType = GfxFontType::CIDType2OT;
            break;
        default:
            *mismatch = true;
            break;
        }
    } else {
        error(errSyntaxError, -1, "Unknown font type '{0:s}'",
              subtype->isName() ? subtype->getName() : "???");
    }
}

} // namespace

GfxFont* GfxFont::makeFont(XRef* xref, const char* tagA, Ref idA, Dict* fontDict)
{
    GString* nameA = nullptr;
    Object obj;
    if (fontDict->lookup("BaseFont", &obj)->isName()) {
        nameA = new GString(obj.getName());
        const char* star = std::strchr(nameA->getCString(), '*');
        if (star) {
            nameA->del(0, static_cast<int>(star - nameA->getCString()) + 1);
        }
    }
    obj.free();

    Ref embID;
    GfxFontType typeA = getFontType(xref, fontDict, &embID);
    if (isCIDFontType(typeA)) {
        return new GfxCIDFont(xref, tagA, idA, nameA, typeA, embID, fontDict);
    }
    return new Gfx8BitFont(xref, tagA, idA, nameA, typeA, embID, fontDict);
}

GfxFontType GfxFont::getFontType(XRef* xref, Dict* fontDict, Ref* embID)
{
    embID->num = embID->gen = -1;
    GfxFontType t = GfxFontType::Unknown;
    bool isType0 = false;

    Object subtype;
    fontDict->lookup("Subtype", &subtype);
    if (subtype.isName("Type1") || subtype.isName("MMType1")) {
        t = GfxFontType::Type1;
    } else if (subtype.isName("Type1C")) {
        t = GfxFontType::Type1C;
    } else if (subtype.isName("Type3")) {
        t = GfxFontType::Type3;
    } else if (subtype.isName("TrueType")) {
        t = GfxFontType::TrueType;
    } else if (subtype.isName("Type0")) {
        isType0 = true;
    } else {
        error(errSyntaxWarning, -1, "Unknown font type: '{0:s}'",
              subtype.isName() ? subtype.getName() : "???");
    }
    subtype.free();

    Dict* fontDict2 = fontDict;
    Object descendants, descendant;
    descendant.initNull();
    if (fontDict->lookup("DescendantFonts", &descendants)->isArray()) {
        if (descendants.arrayGetLength() == 0) {
            error(errSyntaxWarning, -1, "Empty DescendantFonts array in font");
        } else if (descendants.arrayGet(0, &descendant)->isDict()) {
            if (!isType0) {
                error(errSyntaxWarning, -1, "Non-CID font with DescendantFonts array");
            }
            fontDict2 = descendant.getDict();
            if (isType0) {
                if (fontDict2->lookup("Subtype", &subtype)->isName("CIDFontType0")) {
                    t = GfxFontType::CIDType0;
                } else if (subtype.isName("CIDFontType2")) {
                    t = GfxFontType::CIDType2;
                }
                subtype.free();
            }
        }
    }
    descendants.free();

    GfxFontType expectedType = t;
    bool mismatch = false;
    Object desc;
    if (fontDict2->lookup("FontDescriptor", &desc)->isDict()) {
        Object file1, file2, file3;
        if (desc.dictLookupNF("FontFile", &file1)->isRef()) {
            *embID = file1.getRef();
            mismatch |= t != GfxFontType::Type1;
        } else if (desc.dictLookupNF("FontFile2", &file2)->isRef()) {
            *embID = file2.getRef();
            if (isType0) {
                expectedType = GfxFontType::CIDType2;
            } else {
                mismatch |= t != GfxFontType::TrueType;
            }
        } else if (desc.dictLookupNF("FontFile3", &file3)->isRef()) {
            *embID = file3.getRef();
            Object str;
            if (file3.fetch(xref, &str)->isStream()) {
                Object sub;
                str.streamGetDict()->lookup("Subtype", &sub);
                applyFontFile3Subtype(&sub, isType0, t, &expectedType, &mismatch);
                sub.free();
            }
            str.free();
        }
        file1.free();
        file2.free();
        file3.free();
    }
    desc.free();
    descendant.free();

    GfxFontType finalType = expectedType;
    bool fromProgram = false;
    if (embID->num != -1) {
        Object refObj, str;
        refObj.initRef(embID->num, embID->gen);
        if (refObj.fetch(xref, &str)->isStream()) {
            Stream* s = str.getStream();
            s->reset();
            FoFiFileType kind = FoFiIdentifier::identifyStream(&readStreamChar, s);
            s->close();
            GfxFontType progType = typeOfProgram(kind, isType0);
            if (progType == GfxFontType::Unknown) {
                error(errSyntaxError, -1, "Embedded font file may be invalid");
            } else {
                finalType = progType;
                fromProgram = true;
            }
        }
        str.free();
        refObj.free();
    }

    if (mismatch || (fromProgram && finalType != expectedType)) {
        error(errSyntaxWarning, -1, "Mismatch between font type and embedded font file");
    }
    return finalType;
}
