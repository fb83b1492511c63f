// Colours and circles of generated form-field appearances.
#include "pdf/document/Annot.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Array.h"

void Annot::setColor(Array* a, int fill, int adjust)
{
    double color[4] = {0, 0, 0, 0};
    int nComps = a->getLength();
    for (int i = 0; i < nComps && i < 4; ++i) {
        Object obj;
        if (a->get(i, &obj)->isNum()) {
            color[i] = obj.getNum();
        }
        obj.free();
    }
    // Lighter is less ink in CMYK, so the shading turns around there.
    if (nComps >= 4) {
        adjust = -adjust;
    }
    if (adjust != 0) {
        for (double& c : color) {
            c = adjust > 0 ? 0.5 * c + 0.5 : 0.5 * c;
        }
    }
    if (nComps >= 4) {
        appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:c}\n", color[0], color[1],
                                color[2], color[3], fill ? 'k' : 'K');
    } else if (nComps == 3) {
        appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:s}\n", color[0], color[1], color[2],
                                fill ? "rg" : "RG");
    } else if (nComps >= 1) {
        appearanceText->appendf("{0:.2f} {1:c}\n", color[0], fill ? 'g' : 'G');
    }
}

void Annot::drawCircle(double cx, double cy, double r, int fill)
{
    // Four Bezier quarter arcs; 0.55228475 places the control points of a quarter circle.
    double k = 0.55228475 * r;
    appearanceText->appendf("{0:.2f} {1:.2f} m\n", cx + r, cy);
    appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n", cx + r, cy + k,
                            cx + k, cy + r, cx, cy + r);
    appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n", cx - k, cy + r,
                            cx - r, cy + k, cx - r, cy);
    appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n", cx - r, cy - k,
                            cx - k, cy - r, cx, cy - r);
    appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n", cx + k, cy - r,
                            cx + r, cy - k, cx + r, cy);
    appearanceText->append(fill ? "f\n" : "s\n");
}

void Annot::drawCircleTopLeft(double cx, double cy, double r)
{
    double r2 = r / 1.4142135623730951;
    double a = 0.44771525 * r2;
    double b = 1.55228475 * r2;
    appearanceText->appendf("{0:.2f} {1:.2f} m\n", cx + r2, cy + r2);
    appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n", cx + a, cy + b,
                            cx - a, cy + b, cx - r2, cy + r2);
    appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n", cx - b, cy + a,
                            cx - b, cy - a, cx - r2, cy - r2);
    appearanceText->append("S\n");
}

void Annot::drawCircleBottomRight(double cx, double cy, double r)
{
    double r2 = r / 1.4142135623730951;
    double a = 0.44771525 * r2;
    double b = 1.55228475 * r2;
    appearanceText->appendf("{0:.2f} {1:.2f} m\n", cx - r2, cy - r2);
    appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n", cx - a, cy - b,
                            cx + a, cy - b, cx + r2, cy - r2);
    appearanceText->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n", cx + b, cy - a,
                            cx + b, cy + a, cx + r2, cy + r2);
    appearanceText->append("S\n");
}
