// Font locations of the engine configuration: configured font files, font folders, the files of
// the 14 standard fonts, installed fonts; and the (empty) security-handler registry.
#include <cstdio>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GHash.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gfile.h"
#include "pdf/document/config/GlobalParams.h"

namespace {

struct DisplayFontTabEntry {
    const char* name;
    const char* t1FileName;
    const char* ttFileName; // kept for completeness; nothing looks it up
};

const DisplayFontTabEntry displayFontTab[] = {
    {"Courier", "n022003l.pfb", "cour.ttf"},
    {"Courier-Bold", "n022004l.pfb", "courbd.ttf"},
    {"Courier-BoldOblique", "n022024l.pfb", "courbi.ttf"},
    {"Courier-Oblique", "n022023l.pfb", "couri.ttf"},
    {"Helvetica", "n019003l.pfb", "arial.ttf"},
    {"Helvetica-Bold", "n019004l.pfb", "arialbd.ttf"},
    {"Helvetica-BoldOblique", "n019024l.pfb", "arialbi.ttf"},
    {"Helvetica-Oblique", "n019023l.pfb", "ariali.ttf"},
    {"Symbol", "s050000l.pfb", nullptr},
    {"Times-Bold", "n021004l.pfb", "timesbd.ttf"},
    {"Times-BoldItalic", "n021024l.pfb", "timesbi.ttf"},
    {"Times-Italic", "n021023l.pfb", "timesi.ttf"},
    {"Times-Roman", "n021003l.pfb", "times.ttf"},
    {"ZapfDingbats", "d050000l.pfb", nullptr},
};

const char* const displayFontDirs[] = {
    "/usr/share/ghostscript/fonts",   "/usr/local/share/ghostscript/fonts",
    "/usr/share/fonts/default/Type1", "/usr/share/fonts/default/ghostscript",
    "/usr/share/fonts/type1/gsfonts",
};

// True when the file opens for reading (it is closed again at once).
bool fileOpens(GString* path, bool tryUTF8)
{
    FILE* f = std::fopen(path->getCString(), "rb");
    if (!f && tryUTF8) {
        f = xpdf_fopen_utf8(path->getCString(), "rb");
    }
    if (!f) {
        return false;
    }
    std::fclose(f);
    return true;
}

} // namespace

GString* GlobalParams::findFontFile(GString* fontName)
{
    // A font name comes from the PDF: it must not name a file outside the font folders.
    if (!isPlainFileName(fontName)) {
        return nullptr;
    }
    static const char* const exts[] = {".pfa", ".pfb", ".ttf", ".ttc"};
    std::lock_guard<std::mutex> lock(mutex);
    if (GString* path = static_cast<GString*>(fontFiles->lookup(fontName))) {
        return path->copy();
    }
    for (int i = 0; i < fontDirs->getLength(); ++i) {
        GString* dir = static_cast<GString*>(fontDirs->get(i));
        for (const char* ext : exts) {
            GString* path = appendToPath(dir->copy(), fontName->getCString());
            path->append(ext);
            FILE* f = openFile(path->getCString(), "rb");
            if (f) {
                std::fclose(f);
                return path;
            }
            delete path;
        }
    }
    return nullptr;
}

GString* GlobalParams::findCCFontFile(GString* collection)
{
    std::lock_guard<std::mutex> lock(mutex);
    GString* path = static_cast<GString*>(fontFilesCC->lookup(collection));
    return path ? path->copy() : nullptr;
}

GString* GlobalParams::findSystemFontFile(GString* fontName, SysFontType* type, int* faceIndex)
{
    std::lock_guard<std::mutex> lock(mutex);
    SysFontInfo* fi = sysFonts->find(fontName);
    if (!fi) {
        return nullptr;
    }
    *type = fi->type;
    *faceIndex = fi->fontNum;
    return fi->path->copy();
}

void GlobalParams::addFontFile(GString* fontName, GString* path)
{
    std::lock_guard<std::mutex> lock(mutex);
    fontFiles->add(fontName, path);
}

void GlobalParams::setupBaseFonts(const char* dir)
{
    for (const DisplayFontTabEntry& font : displayFontTab) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (fontFiles->lookup(font.name)) {
                continue;
            }
        }
        GString* found = nullptr;
        if (dir) {
            GString* path = appendToPath(new GString(dir), font.t1FileName);
            if (fileOpens(path, true)) {
                found = path;
            } else {
                delete path;
            }
        }
        for (int i = 0;
             !found && i < static_cast<int>(sizeof(displayFontDirs) / sizeof(displayFontDirs[0]));
             ++i) {
            GString* path = appendToPath(new GString(displayFontDirs[i]), font.t1FileName);
            if (fileOpens(path, false)) {
                found = path;
            } else {
                delete path;
            }
        }
        if (!found) {
            error(errConfig, -1, "No display font for '{0:s}'", font.name);
            continue;
        }
        addFontFile(new GString(font.name), found);
    }
}

void GlobalParams::addSecurityHandler(ExternalSecurityHandler*)
{ }

ExternalSecurityHandler* GlobalParams::getSecurityHandler(const char*)
{
    return nullptr;
}
