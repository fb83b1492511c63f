#include "pdf/document/config/GlobalParamsTypes.h"

#include <cstring>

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

bool SysFontInfo::match(SysFontInfo* fi)
{
    return match(fi->name, fi->bold, fi->italic);
}

namespace {

// ASCII case folding only: font names are compared the same way in every locale.
bool equalIgnoringCase(GString* a, GString* b)
{
    if (a->getLength() != b->getLength()) {
        return false;
    }
    for (int i = 0; i < a->getLength(); ++i) {
        char x = a->getChar(i);
        char y = b->getChar(i);
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace

bool SysFontInfo::match(GString* nameA, bool boldA, bool italicA)
{
    return equalIgnoringCase(name, nameA) && bold == boldA && italic == italicA;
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

namespace {

// Removes suffix from the end of name when name is longer than minLength and ends in it.
bool dropSuffix(GString* name, int minLength, const char* suffix)
{
    int n = name->getLength();
    int k = static_cast<int>(std::strlen(suffix));
    if (n > minLength && n >= k && !std::strcmp(name->getCString() + n - k, suffix)) {
        name->del(n - k, k);
        return true;
    }
    return false;
}

} // namespace

SysFontInfo* SysFontList::find(GString* name)
{
    GString* name2 = new GString();
    for (int i = 0; i < name->getLength(); ++i) {
        char c = name->getChar(i);
        if (c != ' ' && c != ',' && c != '-') {
            name2->append(c);
        }
    }

    bool bold = false;
    bool italic = false;
    if (name2->getLength() > 2) {
        dropSuffix(name2, 2, "MT");
        dropSuffix(name2, 7, "Regular");
        italic = dropSuffix(name2, 6, "Italic");
        bold = dropSuffix(name2, 4, "Bold");
        dropSuffix(name2, 2, "MT");
        dropSuffix(name2, 2, "PS");
        dropSuffix(name2, 9, "IdentityH");
    }

    SysFontInfo* found;
    auto first = [&](bool b, bool it) -> SysFontInfo* {
        for (int i = 0; i < fonts->getLength(); ++i) {
            SysFontInfo* fi = static_cast<SysFontInfo*>(fonts->get(i));
            if (fi->match(name2, b, it)) {
                return fi;
            }
        }
        return nullptr;
    };
    found = first(bold, italic);
    if (!found && bold) {
        found = first(false, italic);
    }
    if (!found && (bold || italic)) {
        found = first(false, false);
    }
    delete name2;
    return found;
}
