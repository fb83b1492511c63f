// List boxes of generated form-field appearances.
#include <cmath>
#include <memory>
#include <vector>

#include "pdf/document/Annot.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/forms/FieldDAString.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"

namespace {

double optionWidth(GfxFont* font, GString* text)
{
    double w = 0;
    for (int i = 0; i < text->getLength(); ++i) {
        if (font && !font->isCIDFont()) {
            w += static_cast<Gfx8BitFont*>(font)->getWidth(
                static_cast<unsigned char>(text->getChar(i)));
        } else {
            w += 0.5;
        }
    }
    return w;
}

// Whether value (a string, or an array of strings) holds option.
bool isSelected(Object* value, GString* option)
{
    if (value->isString()) {
        return !value->getString()->cmp(option);
    }
    if (value->isArray()) {
        for (int i = 0; i < value->arrayGetLength(); ++i) {
            Object e;
            bool match = value->arrayGet(i, &e)->isString() && !e.getString()->cmp(option);
            e.free();
            if (match) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void Annot::drawListBoxField(Dict* field, Dict* acroForm, GString* da, GfxFontDict* fontDict)
{
    Object opt;
    if (!field->lookup("Opt", &opt)->isArray()) {
        opt.free();
        return;
    }
    std::vector<std::unique_ptr<GString>> options;
    std::vector<GString*> texts;
    std::vector<int> selection;
    Object value, quad, ti;
    value.initNull();
    quad.initNull();
    ti.initNull();
    try {
        int n = opt.arrayGetLength();
        fieldLookup(field, acroForm, "V", &value);
        for (int i = 0; i < n; ++i) {
            // An (export value, shown text) pair shows its text.
            Object e, shown;
            shown.initNull();
            if (opt.arrayGet(i, &e)->isArray() && e.arrayGetLength() == 2) {
                e.arrayGet(1, &shown);
            }
            GString* text = shown.isString() ? new GString(shown.getString())
                            : e.isString()   ? new GString(e.getString())
                                             : new GString();
            shown.free();
            e.free();
            options.emplace_back(text);
            texts.push_back(text);
            selection.push_back(isSelected(&value, text) ? 1 : 0);
        }
        int quadding = fieldLookup(field, acroForm, "Q", &quad)->isInt() ? quad.getInt() : 0;
        int topIdx = field->lookup("TI", &ti)->isInt() ? ti.getInt() : 0;
        drawListBox(texts.data(), selection.data(), n, topIdx, da, fontDict, quadding);
    } catch (...) {
        opt.free();
        value.free();
        quad.free();
        ti.free();
        throw;
    }
    opt.free();
    value.free();
    quad.free();
    ti.free();
}

void Annot::drawListBox(GString** text, int* selection, int nOptions, int topIdx, GString* da,
                        GfxFontDict* fontDict, int quadding)
{
    double dx = xMax - xMin;
    double dy = yMax - yMin;
    double w = borderWidth();

    FieldDAString daToks(da);
    double fontSize = 0;
    GfxFont* font = daToks.findFont(fontDict, &fontSize);

    if (fontSize == 0) {
        double widest = 0;
        for (int i = 0; i < nOptions; ++i) {
            widest = std::fmax(widest, optionWidth(font, text[i]));
        }
        double room = dx - 4 - 2 * w;
        fontSize =
            widest > 0 ? std::floor(std::fmin(room / widest, dy - 2 * w)) : std::floor(dy - 2 * w);
        daToks.setFontSize(fontSize);
    }

    // A top index outside the options would read before them or show nothing at all.
    if (topIdx >= nOptions) {
        topIdx = nOptions - 1;
    }
    if (topIdx < 0) {
        topIdx = 0;
    }

    double y = dy - 1.1 * fontSize;
    for (int i = topIdx; i < nOptions; ++i) {
        // The DA string is repeated for every option, so a long one over many options would
        // grow the text with the square of the file's size.
        if (appearanceText->getLength() > kMaxListBoxText) {
            error(errSyntaxError, -1, "Too much list box text in a form field appearance");
            break;
        }
        appearanceText->append("q\n");
        if (selection[i]) {
            appearanceText->append("0 g f\n");
            appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} re f\n", w, y - 0.2 * fontSize,
                                    dx - 2 * w, 1.1 * fontSize);
        }
        appearanceText->append("BT\n");
        double scaled = optionWidth(font, text[i]) * fontSize;
        double x;
        if (quadding == 1) {
            x = (dx - scaled) / 2;
        } else if (quadding == 2) {
            x = dx - w - 2 - scaled;
        } else {
            x = w + 2;
        }
        daToks.writeWithOrigin(appearanceText, FieldDAString::formatNumber(x), y);
        if (selection[i]) {
            appearanceText->append("1 g\n");
        }
        appearanceText->append('(');
        appendEscaped(text[i]->getCString(), text[i]->getLength());
        appearanceText->append(") Tj\n");
        appearanceText->append("ET\n");
        appearanceText->append("Q\n");
        y -= 1.1 * fontSize;
    }
}
