#pragma once
// The inheritable attributes of a page-tree node or page: the five boxes, the rotation, the
// resources and the few objects a page carries along.
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/objects/Object.h"

class Dict;

class PageAttrs {
public:
    // An empty page: every box (0, 0, 50, 50), no crop box, rotation 0, all objects null.
    PageAttrs();
    // The attributes of node dict, inheriting media box, crop box and its flag, rotation and
    // resources from attrs (null at the root). attrs is not taken over.
    PageAttrs(PageAttrs* attrs, Dict* dict);
    ~PageAttrs();

    PageAttrs(const PageAttrs&) = delete;
    PageAttrs& operator=(const PageAttrs&) = delete;

    // Clips the crop, bleed, trim and art boxes to the media box.
    void clipBoxes();

    // Boxes are owned by the attributes.
    PDFRectangle* getMediaBox() { return &mediaBox; }
    PDFRectangle* getCropBox() { return &cropBox; }
    bool isCropped() { return haveCropBox; }
    PDFRectangle* getBleedBox() { return &bleedBox; }
    PDFRectangle* getTrimBox() { return &trimBox; }
    PDFRectangle* getArtBox() { return &artBox; }
    // Degrees: 0, 90, 180 or 270.
    int getRotate() { return rotate; }
    // Borrowed objects, owned by the attributes.
    Object* getLastModified() { return &lastModified; }
    Object* getBoxColorInfo() { return &boxColorInfo; }
    Object* getGroup() { return &group; }
    Object* getMetadata() { return &metadata; }
    Object* getPieceInfo() { return &pieceInfo; }
    Object* getSeparationInfo() { return &separationInfo; }
    // The resource dictionary (borrowed), or null.
    Dict* getResourceDict() { return resources.isDict() ? resources.getDict() : nullptr; }
    Object* getResources() { return &resources; }

    // Brings a rotation in degrees to 0, 90, 180 or 270: whole turns are removed and a value
    // that is not a multiple of 90 goes to the nearest one (a page can only be upright or
    // turned by quarter turns).
    static int normalizeRotation(int degrees);

    // True and box filled when dict's key is an array of four numbers; box untouched otherwise.
    bool readBox(Dict* dict, const char* key, PDFRectangle* box);

private:
    PDFRectangle mediaBox;
    PDFRectangle cropBox;
    bool haveCropBox;
    PDFRectangle bleedBox;
    PDFRectangle trimBox;
    PDFRectangle artBox;
    int rotate;
    Object lastModified;
    Object boxColorInfo;
    Object group;
    Object metadata;
    Object pieceInfo;
    Object separationInfo;
    Object resources;
};
