#pragma once
// The VML frame that text boxes and text paths share: the run holding the picture, the shape
// element with its fill and outline, and the page-anchored wrap that ends it. What stands
// inside the shape (the box's content, the path's text) is the caller's.
//
// Ownership: nothing is kept; the writer and the info are borrowed for the call.
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVDocxTextShapeInfo;
class QVXMLFileWriter;

struct QVDocxTextShapeVML {
    // Opens w:r, writes its w:rPr from rPr and opens w:pict.
    static void WriteRunStart(QVXMLFileWriter* writer, const QVDocx_RPr& rPr);
    // Opens v:shape with id, o:spid shapeType, type "#shapeType" and style, then filled and
    // stroked with their colours and the outline width; with strokeDashes a v:stroke child
    // carries the dash style and phase of a dashed outline.
    static void WriteShapeStart(QVXMLFileWriter* writer, const char* id, const char* shapeType,
                                const char* style, QVDocxTextShapeInfo* info, bool strokeDashes);
    // The w10:wrap anchored to the page, then v:shape, w:pict and w:r closed.
    static void WriteShapeEnd(QVXMLFileWriter* writer);
};
