#include "pdf/fonts/BuiltinFontTables.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "pdf/fonts/FontEncodingTables.h"
#include "pdf/fonts/builtin/BuiltinFontWidthData.h"

const Base14FontMapEntry base14FontMap[nBase14FontMapEntries] = {
    {"Arial", "Helvetica"},
    {"Arial,Bold", "Helvetica-Bold"},
    {"Arial,BoldItalic", "Helvetica-BoldOblique"},
    {"Arial,Italic", "Helvetica-Oblique"},
    {"Arial-Bold", "Helvetica-Bold"},
    {"Arial-BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
    {"Arial-BoldMT", "Helvetica-Bold"},
    {"Arial-Italic", "Helvetica-Oblique"},
    {"Arial-ItalicMT", "Helvetica-Oblique"},
    {"ArialMT", "Helvetica"},
    {"Courier", "Courier"},
    {"Courier,Bold", "Courier-Bold"},
    {"Courier,BoldItalic", "Courier-BoldOblique"},
    {"Courier,Italic", "Courier-Oblique"},
    {"Courier-Bold", "Courier-Bold"},
    {"Courier-BoldOblique", "Courier-BoldOblique"},
    {"Courier-Oblique", "Courier-Oblique"},
    {"CourierNew", "Courier"},
    {"CourierNew,Bold", "Courier-Bold"},
    {"CourierNew,BoldItalic", "Courier-BoldOblique"},
    {"CourierNew,Italic", "Courier-Oblique"},
    {"CourierNew-Bold", "Courier-Bold"},
    {"CourierNew-BoldItalic", "Courier-BoldOblique"},
    {"CourierNew-Italic", "Courier-Oblique"},
    {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    {"CourierNewPS-BoldMT", "Courier-Bold"},
    {"CourierNewPS-ItalicMT", "Courier-Oblique"},
    {"CourierNewPSMT", "Courier"},
    {"Helvetica", "Helvetica"},
    {"Helvetica,Bold", "Helvetica-Bold"},
    {"Helvetica,BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica,Italic", "Helvetica-Oblique"},
    {"Helvetica-Bold", "Helvetica-Bold"},
    {"Helvetica-BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica-BoldOblique", "Helvetica-BoldOblique"},
    {"Helvetica-Italic", "Helvetica-Oblique"},
    {"Helvetica-Oblique", "Helvetica-Oblique"},
    {"Symbol", "Symbol"},
    {"Symbol,Bold", "Symbol"},
    {"Symbol,BoldItalic", "Symbol"},
    {"Symbol,Italic", "Symbol"},
    {"Times-Bold", "Times-Bold"},
    {"Times-BoldItalic", "Times-BoldItalic"},
    {"Times-Italic", "Times-Italic"},
    {"Times-Roman", "Times-Roman"},
    {"TimesNewRoman", "Times-Roman"},
    {"TimesNewRoman,Bold", "Times-Bold"},
    {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman,Italic", "Times-Italic"},
    {"TimesNewRoman-Bold", "Times-Bold"},
    {"TimesNewRoman-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman-Italic", "Times-Italic"},
    {"TimesNewRomanPS", "Times-Roman"},
    {"TimesNewRomanPS-Bold", "Times-Bold"},
    {"TimesNewRomanPS-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldMT", "Times-Bold"},
    {"TimesNewRomanPS-Italic", "Times-Italic"},
    {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
    {"TimesNewRomanPSMT", "Times-Roman"},
    {"TimesNewRomanPSMT,Bold", "Times-Bold"},
    {"TimesNewRomanPSMT,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPSMT,Italic", "Times-Italic"},
    {"ZapfDingbats", "ZapfDingbats"},
};

BuiltinFont builtinFonts[nBuiltinFonts] = {
    {"Courier", StandardEncodingNames, 629, -157, {-23, -250, 715, 805}, nullptr},
    {"Courier-Bold", StandardEncodingNames, 629, -157, {-113, -250, 749, 801}, nullptr},
    {"Courier-BoldOblique", StandardEncodingNames, 629, -157, {-57, -250, 869, 801}, nullptr},
    {"Courier-Oblique", StandardEncodingNames, 629, -157, {-27, -250, 849, 805}, nullptr},
    {"Helvetica", StandardEncodingNames, 718, -207, {-166, -225, 1000, 931}, nullptr},
    {"Helvetica-Bold", StandardEncodingNames, 718, -207, {-170, -228, 1003, 962}, nullptr},
    {"Helvetica-BoldOblique", StandardEncodingNames, 718, -207, {-174, -228, 1114, 962}, nullptr},
    {"Helvetica-Oblique", StandardEncodingNames, 718, -207, {-170, -225, 1116, 931}, nullptr},
    {"Symbol", AdobeSymbolEncodingNames, 1010, -293, {-180, -293, 1090, 1010}, nullptr},
    {"Times-Bold", StandardEncodingNames, 683, -217, {-168, -218, 1000, 935}, nullptr},
    {"Times-BoldItalic", StandardEncodingNames, 683, -217, {-200, -218, 996, 921}, nullptr},
    {"Times-Italic", StandardEncodingNames, 683, -217, {-169, -217, 1010, 883}, nullptr},
    {"Times-Roman", StandardEncodingNames, 683, -217, {-168, -218, 1000, 898}, nullptr},
    {"ZapfDingbats", ZapfEncodingNames, 820, -143, {-1, -143, 981, 820}, nullptr},
};

BuiltinFont* const builtinFontSubst[nBuiltinFontSubsts] = {
    &builtinFonts[0],  // Courier
    &builtinFonts[3],  // Courier-Oblique
    &builtinFonts[1],  // Courier-Bold
    &builtinFonts[2],  // Courier-BoldOblique
    &builtinFonts[4],  // Helvetica
    &builtinFonts[7],  // Helvetica-Oblique
    &builtinFonts[5],  // Helvetica-Bold
    &builtinFonts[6],  // Helvetica-BoldOblique
    &builtinFonts[12], // Times-Roman
    &builtinFonts[11], // Times-Italic
    &builtinFonts[9],  // Times-Bold
    &builtinFonts[10], // Times-BoldItalic
};

namespace {

// The configuration may be created more than once in a process (tests do); the tables are built
// by the first init and deleted by the last free.
std::mutex tablesMutex;
int tablesUsers = 0;

} // namespace

void initBuiltinFontTables()
{
    std::lock_guard<std::mutex> lock(tablesMutex);
    if (tablesUsers++ > 0) {
        return;
    }
    for (BuiltinFont& font : builtinFonts) {
        for (const BuiltinFontMetrics& metrics : builtinFontMetrics) {
            if (!strcmp(font.name, metrics.name)) {
                font.widths = new BuiltinFontWidths(metrics.widths, metrics.widthCount);
                break;
            }
        }
    }
}

void freeBuiltinFontTables()
{
    std::lock_guard<std::mutex> lock(tablesMutex);
    if (tablesUsers == 0 || --tablesUsers > 0) {
        return;
    }
    for (BuiltinFont& font : builtinFonts) {
        delete font.widths;
        font.widths = nullptr;
    }
}

const BuiltinFontWidths* builtinFontWidths(const BuiltinFont* font)
{
    if (!font) {
        return nullptr;
    }
    if (font->widths) {
        return font->widths;
    }
    // The widths are static data: a process without a configuration builds them once, and
    // they stay until it ends. Built whole on first use, so threads never race on them.
    static const auto kept = [] {
        auto tables = std::make_unique<std::unique_ptr<BuiltinFontWidths>[]>(nBuiltinFonts);
        for (int i = 0; i < nBuiltinFonts; ++i) {
            for (const BuiltinFontMetrics& metrics : builtinFontMetrics) {
                if (!strcmp(builtinFonts[i].name, metrics.name)) {
                    tables[i] =
                        std::make_unique<BuiltinFontWidths>(metrics.widths, metrics.widthCount);
                    break;
                }
            }
        }
        return tables;
    }();
    const long index = font - builtinFonts;
    return index >= 0 && index < nBuiltinFonts ? kept[index].get() : nullptr;
}

const Base14FontMapEntry* findBase14FontMapEntry(const char* name)
{
    if (!name) {
        return nullptr;
    }
    int lo = 0;
    int hi = nBase14FontMapEntries - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int cmp = strcmp(base14FontMap[mid].altName, name);
        if (cmp == 0) {
            return &base14FontMap[mid];
        }
        if (cmp < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return nullptr;
}

BuiltinFont* findBuiltinFont(const char* base14Name)
{
    if (!base14Name) {
        return nullptr;
    }
    for (BuiltinFont& font : builtinFonts) {
        if (!strcmp(font.name, base14Name)) {
            return &font;
        }
    }
    return nullptr;
}
