#include "pdf/document/PageAttrs.h"

#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"

PageAttrs::PageAttrs()
    : mediaBox(0, 0, 50, 50), cropBox(0, 0, 50, 50), haveCropBox(false), bleedBox(0, 0, 50, 50),
      trimBox(0, 0, 50, 50), artBox(0, 0, 50, 50), rotate(0)
{
    lastModified.initNull();
    boxColorInfo.initNull();
    group.initNull();
    metadata.initNull();
    pieceInfo.initNull();
    separationInfo.initNull();
    resources.initNull();
}

PageAttrs::PageAttrs(PageAttrs* attrs, Dict* dict) : haveCropBox(false), rotate(0)
{
    if (attrs) {
        mediaBox = attrs->mediaBox;
        cropBox = attrs->cropBox;
        haveCropBox = attrs->haveCropBox;
        rotate = attrs->rotate;
        attrs->resources.copy(&resources);
    } else {
        mediaBox = PDFRectangle(0, 0, 612, 792);
        cropBox = PDFRectangle(0, 0, 0, 0);
        resources.initNull();
    }

    readBox(dict, "MediaBox", &mediaBox);
    if (readBox(dict, "CropBox", &cropBox)) {
        haveCropBox = true;
    }
    if (!haveCropBox) {
        cropBox = mediaBox;
    }
    bleedBox = cropBox;
    readBox(dict, "BleedBox", &bleedBox);
    trimBox = cropBox;
    readBox(dict, "TrimBox", &trimBox);
    artBox = cropBox;
    readBox(dict, "ArtBox", &artBox);

    Object obj;
    if (dict->lookup("Rotate", &obj)->isInt()) {
        rotate = obj.getInt();
    }
    obj.free();
    rotate = normalizeRotation(rotate);

    dict->lookup("LastModified", &lastModified);
    dict->lookup("BoxColorInfo", &boxColorInfo);
    dict->lookup("Group", &group);
    dict->lookup("Metadata", &metadata);
    dict->lookup("PieceInfo", &pieceInfo);
    dict->lookup("SeparationInfo", &separationInfo);
    if (dict->lookup("Resources", &obj)->isDict()) {
        resources.free();
        obj.copy(&resources);
    }
    obj.free();
}

PageAttrs::~PageAttrs()
{
    lastModified.free();
    boxColorInfo.free();
    group.free();
    metadata.free();
    pieceInfo.free();
    separationInfo.free();
    resources.free();
}

void PageAttrs::clipBoxes()
{
    cropBox.clipTo(&mediaBox);
    bleedBox.clipTo(&mediaBox);
    trimBox.clipTo(&mediaBox);
    artBox.clipTo(&mediaBox);
}

int PageAttrs::normalizeRotation(int degrees)
{
    int r = degrees % 360; // no overflow: the result lies in -359..359
    if (r < 0) {
        r += 360;
    }
    r = ((r + 45) / 90) * 90;
    return r == 360 ? 0 : r;
}

bool PageAttrs::readBox(Dict* dict, const char* key, PDFRectangle* box)
{
    bool ok = false;
    Object arr;
    if (dict->lookup(key, &arr)->isArray() && arr.arrayGetLength() == 4) {
        double v[4];
        ok = true;
        for (int i = 0; i < 4; ++i) {
            Object num;
            if (arr.arrayGet(i, &num)->isNum()) {
                v[i] = num.getNum();
            } else {
                ok = false;
            }
            num.free();
        }
        if (ok) {
            box->x1 = v[0] < v[2] ? v[0] : v[2];
            box->x2 = v[0] < v[2] ? v[2] : v[0];
            box->y1 = v[1] < v[3] ? v[1] : v[3];
            box->y2 = v[1] < v[3] ? v[3] : v[1];
        }
    }
    arr.free();
    return ok;
}
