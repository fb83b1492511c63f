#pragma once
// A picture the page draws, as a floating drawing run: an image XObject or inline image saved
// as a file, a shading or pattern fill rendered to a file, a recognised picture block of a
// scan, a group of shapes rendered into one picture, or pictures merged into one. It knows
// its file, its title and, once the page registers it with the document, the relationship id
// its drawing refers to.
//
// Pictures that touch or overlap (strips, tiles, overlapping pieces) are merged into one PNG
// by the page (QVDocxRunImageMerge.cpp); the WordprocessingML form is a floating VML shape, or
// a DrawingML picture, by the word version given to the writer (QVDocxRunImageWriter.cpp).
// Plain text never shows a picture.
//
// Ownership: reference-counted (QVDocxRunPict). The run retains its info and its three
// strings; a copy gets copies of them.
#include <cstdint>

#include "docx/tables/drawings/QVDocxRunPict.h"

class QVArray;
class QVDocxImageInfo;
class QVString;

class QVDocxRunImage : public QVDocxRunPict {
public:
    QVDocxRunImage();
    ~QVDocxRunImage() override;

    // A new picture run (owned by the caller) with the run property, glyph geometry, OCR flags,
    // form depth and scan index, and copies of the relationship id, title, path and info;
    // anchor, number and layer at their defaults.
    QVDocxRunImage* copy() override;
    QVDocxRunImage* retain() override;
    const char* idClassName() override;
    // "QVDocxRunImage".
    const char* className() override;
    const char* descriptionN(int level) override;

    // One w:r holding the drawing in the form gl_wordVersion names.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // The same with the word version given: 2006 VML, 2007 DrawingML, any other value the
    // run's properties alone.
    void writeWithXMLWriterVersion(QVXMLFileWriter* writer, int wordVersion);

    // Rotated (rotation above 0): the box of the unit square through the info's transform;
    // otherwise the info's display rectangle. Zero without info.
    QVRect displayRect() const override;
    using QVDocxRunPict::displayRect;
    // The info, borrowed; null without one.
    QVDocxRunPictInfo* getPictInfo() override;
    QVDocxImageInfo* imageInfo() const { return pictInfo; }

    // Retains the new value and releases the old one (null clears).
    void setPictInfo(QVDocxImageInfo* info);
    void setRunImageTitle(QVString* title);
    void setImageRelationshipId(QVString* rId);
    void setImagePath(QVString* path);

    // --- Merging (QVDocxRunImageMerge.cpp) ---
    // The picture with the largest displayRect() area, the first of equals; borrowed, null for
    // a null or empty list.
    static QVDocxRunImage* FindBigRectRunImage(QVArray* images);
    // The member of group this picture belongs with, borrowed; null when none. strict: only
    // with a group member other than a shading drawn right before or after this picture, and
    // shadings are no partners.
    QVDocxRunImage* isIntersectWithOtherImages(QVArray* group, bool strict);
    // Whether the pictures' display rectangles belong together: they overlap by more than half
    // of one of them or of their union, or (strict: both pieces with a side under 64) lie
    // within 20 of each other; a tall narrow strip joins only what it overlaps.
    static bool IsIntersect(QVDocxRunImage* a, QVDocxRunImage* b, bool strict);
    // One picture (owned by the caller) of two or more, drawn in list order at dpi held to
    // 72..600, and lower where the page's canvas would pass the merge budget; it takes the
    // first picture's layer, number (the first moves one up), scan index and properties. Null
    // on failure, the pictures untouched.
    static QVDocxRunImage* MergeRunImageArray2RunImage(QVArray* images, QVSize pageSize, int dpi);
    // The merged file's path (autoreleased) or null; rect and size receive its placement.
    static QVString* MergeRunImageArray2File(QVArray* images, QVSize pageSize, QVTransform scale,
                                             QVRect* rect, QVSize* size, const char* name,
                                             QVString* folder);
    // A new array (owned by the caller) of XPDFImageFile items, one per picture.
    static QVArray* _CreateXPDFImageFromRunImageArray(QVArray* images);

    // Retained; null until set.
    QVDocxImageInfo* pictInfo = nullptr;
    // The picture's title (the image's name).
    QVString* runImageTitle = nullptr;
    // The relationship id of the picture's media part; null until the page registers it.
    QVString* imageRelationshipId = nullptr;
    // Full path of the picture file.
    QVString* imagePath = nullptr;

private:
    // The VML shape and the DrawingML picture; the run has an info.
    void _writeImage2006(QVXMLFileWriter* writer);
    void _writeImage2007(QVXMLFileWriter* writer);
};
