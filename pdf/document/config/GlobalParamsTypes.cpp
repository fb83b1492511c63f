#include "pdf/document/config/GlobalParamsTypes.h"

#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"

PSFontParam16::PSFontParam16(GString* nameA, int wModeA, GString* psFontNameA, GString* encodingA)
    : name(nameA), wMode(wModeA), psFontName(psFontNameA), encoding(encodingA)
{ }

PSFontParam16::~PSFontParam16()
{
    delete name;
    delete psFontName;
    delete encoding;
}

SysFontInfo::SysFontInfo(GString* nameA, bool boldA, bool italicA, GString* pathA,
                         SysFontType typeA, int fontNumA)
    : name(nameA), bold(boldA), italic(italicA), path(pathA), type(typeA), fontNum(fontNumA)
{ }

SysFontInfo::~SysFontInfo()
{
    delete name;
    delete path;
}

SysFontList::SysFontList() : fonts(new GList())
{ }

SysFontList::~SysFontList()
{
    for (int i = 0; i < fonts->getLength(); ++i) {
        delete static_cast<SysFontInfo*>(fonts->get(i));
    }
    delete fonts;
}
