#include "tools/pdf-inspect/InspectPageCommands.h"

#include <cstdio>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "pdf/document/Page.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/fonts/objects/GfxFontDict.h"
#include "platform/paths/QVPlatformPaths.h"

// Prints, tab-separated, one line per font of a page and of the forms its resources hold:
//   tag  object  type  name  embedded  ToUnicode  script
// "object" is the font dictionary's number and generation (an invented pair for a font given
// directly in its Font dictionary); the type is written as pdffonts writes it, so that the two
// tools can be compared line by line; "script" is the font's language id.

namespace {

// Forms inside forms: deeper nesting than this is not followed (real files stay far below).
constexpr int kMaxFormDepth = 32;

const char* typeName(GfxFontType type)
{
    switch (type) {
    case GfxFontType::Type1:
        return "Type 1";
    case GfxFontType::Type1C:
        return "Type 1C";
    case GfxFontType::Type1COT:
        return "Type 1C (OT)";
    case GfxFontType::Type3:
        return "Type 3";
    case GfxFontType::TrueType:
        return "TrueType";
    case GfxFontType::TrueTypeOT:
        return "TrueType (OT)";
    case GfxFontType::CIDType0:
        return "CID Type 0";
    case GfxFontType::CIDType0C:
        return "CID Type 0C";
    case GfxFontType::CIDType0COT:
        return "CID Type 0C (OT)";
    case GfxFontType::CIDType2:
        return "CID TrueType";
    case GfxFontType::CIDType2OT:
        return "CID TrueType (OT)";
    default:
        return "unknown";
    }
}

// The reader needs the configuration for CMaps and glyph names; pdf-inspect makes it from the
// resource bundle beside the library unless one exists already.
void setUpConfiguration()
{
    if (globalParams) {
        return;
    }
    std::string cmapFile =
        qv_platform_resource_root() + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile";
    GlobalParams::XPDFSetupGlobalParams(cmapFile.c_str());
}

bool hasToUnicode(XRef* xref, Object* fontRef)
{
    Object font;
    fontRef->fetch(xref, &font);
    bool yes = false;
    if (font.isDict()) {
        Object tu;
        yes = font.dictLookup("ToUnicode", &tu)->isStream();
        tu.free();
    }
    font.free();
    return yes;
}

class FontLister {
public:
    explicit FontLister(XRef* xrefA) : xref(xrefA) { }

    void listResources(Dict* resources, int depth)
    {
        if (!resources || depth > kMaxFormDepth) {
            return;
        }
        Object fontsRef, fonts;
        resources->lookupNF("Font", &fontsRef);
        fontsRef.fetch(xref, &fonts);
        if (fonts.isDict()) {
            Ref ref = fontsRef.isRef() ? fontsRef.getRef() : Ref{-1, -1};
            listFonts(fontsRef.isRef() ? &ref : nullptr, fonts.getDict());
        }
        fonts.free();
        fontsRef.free();

        Object xobjects;
        resources->lookup("XObject", &xobjects);
        if (xobjects.isDict()) {
            for (int i = 0; i < xobjects.dictGetLength(); ++i) {
                Object ref, xobj;
                xobjects.dictGetValNF(i, &ref);
                // A form reached again (also through itself) adds nothing new.
                if (ref.isRef() &&
                    !visitedForms.insert({ref.getRefNum(), ref.getRefGen()}).second) {
                    ref.free();
                    continue;
                }
                ref.fetch(xref, &xobj);
                if (xobj.isStream()) {
                    Object subtype, formResources;
                    Dict* dict = xobj.streamGetDict();
                    if (dict->lookup("Subtype", &subtype)->isName("Form") &&
                        dict->lookup("Resources", &formResources)->isDict()) {
                        listResources(formResources.getDict(), depth + 1);
                    }
                    formResources.free();
                    subtype.free();
                }
                xobj.free();
                ref.free();
            }
        }
        xobjects.free();
    }

private:
    void listFonts(Ref* fontDictRef, Dict* fontDict)
    {
        GfxFontDict fonts(xref, fontDictRef, fontDict);
        for (int i = 0; i < fonts.getNumFonts() && i < fontDict->getLength(); ++i) {
            GfxFont* font = fonts.getFont(i);
            if (!font) {
                continue;
            }
            Ref* id = font->getID();
            Object value;
            fontDict->getValNF(i, &value);
            // A font object drawn from several places is listed once, as pdffonts does.
            if (value.isRef() && !listed.insert({id->num, id->gen}).second) {
                value.free();
                continue;
            }
            GfxFontType type = font->getType();
            bool embedded = type == GfxFontType::Type3 || font->getEmbFontID().num >= 0;
            std::printf("%s\t%d %d\t%s\t%s\t%s\t%s\t%d\n", font->getTag()->getCString(), id->num,
                        id->gen, typeName(type),
                        font->getName() ? font->getName()->getCString() : "[none]",
                        embedded ? "yes" : "no", hasToUnicode(xref, &value) ? "yes" : "no",
                        font->getFontLanguage());
            value.free();
        }
    }

    XRef* xref;
    std::set<std::pair<int, int>> visitedForms;
    std::set<std::pair<int, int>> listed;
};

} // namespace

int runFonts(XPDFDocument* doc, int pageNum)
{
    setUpConfiguration();
    Page* page = doc->getPage(pageNum);
    if (!page) {
        std::fprintf(stderr, "pdf-inspect: page %d does not exist\n", pageNum);
        return 1;
    }
    int status = 0;
    try {
        FontLister lister(doc->getXRef());
        lister.listResources(page->getResourceDict(), 0);
    } catch (const GMemException&) {
        std::fputs("pdf-inspect: out of memory while building the fonts\n", stderr);
        status = 1;
    } catch (const std::bad_alloc&) {
        std::fputs("pdf-inspect: out of memory while building the fonts\n", stderr);
        status = 1;
    }
    doc->doneWithPage(pageNum);
    return status;
}
