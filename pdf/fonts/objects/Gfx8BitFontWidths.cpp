// The advance of each code of a simple font: missing width, the standard font's metrics, the
// Widths array, or a substitute standard font's metrics.
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"

namespace {

// The standard font's width of every code whose glyph name it knows, "space" for code 32.
void applyBuiltinWidths(BuiltinFont* font, char** enc, double* widths)
{
    const BuiltinFontWidths* table = builtinFontWidths(font);
    if (!table) {
        return;
    }
    unsigned short w;
    if (table->getWidth("space", &w)) {
        widths[32] = 0.001 * w;
    }
    for (int c = 0; c < 256; ++c) {
        if (enc[c] && table->getWidth(enc[c], &w)) {
            widths[c] = 0.001 * w;
        }
    }
}

// An integer entry from 0 to 255, else the default.
int codeEntry(Dict* fontDict, const char* key, int def)
{
    Object obj;
    int v = def;
    if (fontDict->lookup(key, &obj)->isInt() && obj.getInt() >= 0 && obj.getInt() <= 255) {
        v = obj.getInt();
    }
    obj.free();
    return v;
}

} // namespace

void Gfx8BitFont::readWidths(Dict* fontDict, BuiltinFont* builtinFont)
{
    for (double& w : widths) {
        w = missingWidth * 0.001;
    }
    applyBuiltinWidths(builtinFont, enc, widths);

    int firstChar = codeEntry(fontDict, "FirstChar", 0);
    int lastChar = codeEntry(fontDict, "LastChar", 255);
    double mult = type == GfxFontType::Type3 ? fontMat[0] : 0.001;
    Object obj;
    if (fontDict->lookup("Widths", &obj)->isArray()) {
        flags |= kFontFlagFixedWidth;
        int n = obj.arrayGetLength();
        if (n < lastChar - firstChar + 1) {
            lastChar = firstChar + n - 1;
        }
        for (int code = firstChar; code <= lastChar; ++code) {
            Object elem;
            if (obj.arrayGet(code - firstChar, &elem)->isNum()) {
                widths[code] = elem.getNum() * mult;
                double d = widths[code] - widths[firstChar];
                if (d > 1e-5 || d < -1e-5) {
                    flags &= ~kFontFlagFixedWidth;
                }
            }
            elem.free();
        }
    } else if (builtinFont) {
        applyBuiltinWidths(builtinFont, enc, widths);
    } else {
        int index = (flags & kFontFlagFixedWidth) ? 0 : (flags & kFontFlagSerif) ? 8 : 4;
        if (flags & kFontFlagBold) {
            index += 2;
        }
        if (flags & kFontFlagItalic) {
            index += 1;
        }
        applyBuiltinWidths(builtinFontSubst[index], enc, widths);
    }
    obj.free();
}
