// Text values of generated form-field appearances: single lines, combs and multiline text.
#include <cmath>
#include <memory>

#include "pdf/document/Annot.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/forms/FieldDAString.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"

namespace {

// Advance of one byte per unit of font size; without a simple font every byte counts half.
double charWidth(GfxFont* font, unsigned char c)
{
    if (font && !font->isCIDFont()) {
        return static_cast<Gfx8BitFont*>(font)->getWidth(c);
    }
    return 0.5;
}

double textWidth(GfxFont* font, const char* s, int n)
{
    double w = 0;
    for (int i = 0; i < n; ++i) {
        w += charWidth(font, static_cast<unsigned char>(s[i]));
    }
    return w;
}

// The largest whole size at which text of width (per unit size) fits the room; a text without
// width is limited by the height alone.
double autoSize(double room, double width, double height)
{
    if (width > 0) {
        return std::floor(std::fmin(room / width, height));
    }
    return std::floor(height);
}

} // namespace

void Annot::appendEscaped(const char* s, int n)
{
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '(' || c == ')' || c == '\\') {
            appearanceText->append('\\');
            appearanceText->append(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x80) {
            appearanceText->appendf("\\{0:03o}", static_cast<int>(c));
        } else {
            appearanceText->append(static_cast<char>(c));
        }
    }
}

void Annot::getNextLine(GString* text, int start, GfxFont* font, double fontSize, double wMax,
                        int* end, double* width, int* next)
{
    const char* s = text->getCString();
    int len = text->getLength();
    double w = 0;
    int j = start;
    for (; j < len && w <= wMax; ++j) {
        unsigned char c = static_cast<unsigned char>(s[j]);
        if (c == '\n' || c == '\r') {
            break;
        }
        w += charWidth(font, c) * fontSize;
    }
    if (w > wMax) {
        // Break after the last space that leaves something on the line.
        int k = j;
        while (k > start && s[k - 1] != ' ') {
            --k;
        }
        while (k > start && s[k - 1] == ' ') {
            --k;
        }
        if (k > start) {
            j = k;
        }
        if (j == start) {
            j = start + 1;
        }
    }
    // A size or width that compares with nothing (NaN) must not stall the caller's loop.
    if (j == start && start < len && s[start] != '\n' && s[start] != '\r') {
        j = start + 1;
    }
    *end = j;
    *width = textWidth(font, s + start, j - start) * fontSize;
    int k = j;
    while (k < len && s[k] == ' ') {
        ++k;
    }
    if (k < len && s[k] == '\r') {
        ++k;
    }
    if (k < len && s[k] == '\n') {
        ++k;
    }
    *next = k;
}

void Annot::drawText(GString* text, GString* da, GfxFontDict* fontDict, int multiline, int comb,
                     int quadding, int txField, int forceZapfDingbats, int rot)
{
    double dx = xMax - xMin;
    double dy = yMax - yMin;
    double w = borderWidth();

    // A UTF-16BE value keeps the bytes of its Latin-1 characters.
    std::unique_ptr<GString> converted;
    if (text->getLength() >= 2 && (text->getChar(0) & 0xff) == 0xfe &&
        (text->getChar(1) & 0xff) == 0xff) {
        converted.reset(new GString());
        for (int i = 2; i + 1 < text->getLength(); i += 2) {
            converted->append(text->getChar(i) == 0 ? text->getChar(i + 1) : '?');
        }
        text = converted.get();
    }
    FieldDAString daToks(da);
    if (forceZapfDingbats) {
        daToks.forceZapfDingbats();
    }
    double fontSize = 0;
    GfxFont* font = daToks.findFont(fontDict, &fontSize);

    if (txField) {
        appearanceText->append("/Tx BMC\n");
    }
    appearanceText->append("q\n");
    double width = dx, height = dy;
    if (rot == 90) {
        appearanceText->appendf("0 1 -1 0 {0:.2f} 0 cm\n", dx);
        width = dy;
        height = dx;
    } else if (rot == 180) {
        appearanceText->appendf("-1 0 0 -1 {0:.2f} {1:.2f} cm\n", dx, dy);
    } else if (rot == 270) {
        appearanceText->appendf("0 -1 1 0 0 {0:.2f} cm\n", dy);
        width = dy;
        height = dx;
    }
    appearanceText->append("BT\n");

    const char* s = text->getCString();
    int len = text->getLength();
    if (multiline) {
        double wMax = width - 2 * w - 4;
        if (fontSize == 0) {
            // The largest size from 20 down at which every line fits above the bottom.
            for (fontSize = 20; fontSize > 1; --fontSize) {
                double y = height - 3;
                for (int i = 0; i < len;) {
                    int end, next;
                    double lineWidth;
                    getNextLine(text, i, font, fontSize, wMax, &end, &lineWidth, &next);
                    i = next;
                    y -= fontSize;
                }
                if (y >= 0.33 * fontSize) {
                    break;
                }
            }
            daToks.setFontSize(fontSize);
        }
        // Each line's Td moves down one line from the top.
        daToks.writeWithOrigin(appearanceText, "0", height - 3);
        double xPrev = 0;
        for (int i = 0; i < len;) {
            int end, next;
            double lineWidth;
            getNextLine(text, i, font, fontSize, wMax, &end, &lineWidth, &next);
            double x;
            if (quadding == 1) {
                x = (width - lineWidth) / 2;
            } else if (quadding == 2) {
                x = width - w - 2 - lineWidth;
            } else {
                x = w + 2;
            }
            appearanceText->appendf("{0:.2f} {1:.2f} Td\n", x - xPrev, -fontSize);
            appearanceText->append('(');
            appendEscaped(s + i, end - i);
            appearanceText->append(") Tj\n");
            xPrev = x;
            i = next;
        }
    } else if (comb > 0) {
        double cell = (width - 2 * w) / comb;
        if (fontSize == 0) {
            fontSize = std::floor(std::fmin(cell, height - 2 * w));
            daToks.setFontSize(fontSize);
        }
        double x = w + 2;
        if (quadding == 2) {
            x += (static_cast<double>(comb) - len) * cell;
        } else if (quadding == 1) {
            x += (static_cast<double>(comb) - len) * 0.5 * cell;
        }
        double y = 0.5 * height - 0.4 * fontSize;
        daToks.writeWithOrigin(appearanceText, FieldDAString::formatNumber(x), y);
        for (int i = 0; i < len; ++i) {
            if (i > 0) {
                appearanceText->appendf("{0:.2f} 0 Td\n", cell);
            }
            appearanceText->append('(');
            appendEscaped(s + i, 1);
            appearanceText->append(") Tj\n");
        }
    } else {
        double tw = textWidth(font, s, len);
        if (fontSize == 0) {
            fontSize = autoSize(width - 4 - 2 * w, tw, height - 2 * w);
            daToks.setFontSize(fontSize);
        }
        double scaled = tw * fontSize;
        double x;
        if (quadding == 1) {
            x = (width - scaled) / 2;
        } else if (quadding == 2) {
            x = width - w - 2 - scaled;
        } else {
            x = w + 2;
        }
        double y = 0.5 * height - 0.4 * fontSize;
        daToks.writeWithOrigin(appearanceText, FieldDAString::formatNumber(x), y);
        appearanceText->append('(');
        appendEscaped(s, len);
        appearanceText->append(") Tj\n");
    }
    appearanceText->append("ET\n");
    appearanceText->append("Q\n");
    if (txField) {
        appearanceText->append("EMC\n");
    }
}
