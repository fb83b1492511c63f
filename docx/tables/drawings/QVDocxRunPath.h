#pragma once
// A vector path the page draws, as a floating drawing run: the path in page-model space, the
// points it passes through with curves flattened away, its box (widened to the stroke for
// thin lines), the line type those points form, and the clip paths it was drawn under. The
// geometric tests here compare one path with others; the page's clean-up, table detection and
// shape pictures build on them.
//
// Parsers fill a run in this order: the run fields and scan index, setPictInfo, optionally
// clipPathArray, setRunQVPath, then setRunLinePointArray (the line type reads the box that
// setRunQVPath computed).
//
// Plain text never shows a path; the WordprocessingML form is a floating VML shape, or a
// DrawingML shape with the VML one as fallback, by the word version given to the writer
// (QVDocxRunPathWriter.cpp).
//
// Ownership: reference-counted (QVDocxRunPict). The run owns its path, its line points, its
// sub-paths and its clip paths, and retains its info (a copy of the run shares it).
#include <cstdint>

#include "docx/tables/drawings/QVDocxRunPict.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"

class QVArray;
class QVDocxPathInfo;
class QVPath;

// Line types of a path run (runLineType).
enum QVDocxPathLineType : int32_t {
    kQVDocxPathShape = 0,
    kQVDocxPathHorizontalLine = 1,
    kQVDocxPathVerticalLine = 2,
    kQVDocxPathItalicLine = 3,
    kQVDocxPathSmallSquare = 4,
    kQVDocxPathSmallCircle = 5,
    kQVDocxPathRectangle = 6,
};

// The names of the line types by code, and an eighth, "Unknow", that no code uses.
extern const char* const QVHalvernPathTypeStrings[8];
// The name of a line type; "Unknow" outside 0..6.
const char* QVDocxPathLineTypeName(int32_t lineType);

class QVDocxRunPath : public QVDocxRunPict {
public:
    // Drawing-run defaults, an empty path, no info, no points, zero box, type 0.
    QVDocxRunPath();
    ~QVDocxRunPath() override;

    // A new path run (owned by the caller) with the run property, OCR flags, form depth, box,
    // a copy of the clip paths, the path and points set again, the same info (shared), the
    // line type, curve and table-line flags; scan indices and drawing fields at their defaults.
    QVDocxRunPath* copy() override;
    QVDocxRunPath* retain() override;
    const char* idClassName() override;
    // "QVDocxRunPath".
    const char* className() override;
    const char* descriptionN(int level) override;

    // One w:r holding the drawing in the form gl_wordVersion names.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    // The same with the word version given: 2006 VML; 2007, 2008, 2009 and 20010 DrawingML
    // with a VML fallback; any other value the run's properties alone (so does a run without
    // info). A fill under a point thin is written as a line, and its info becomes that of a
    // stroked line for good. Identifiers and names count from pdfScanIndex + 1.
    void writeWithXMLWriterVersion(QVXMLFileWriter* writer, int wordVersion);

    using QVDocxRunPict::displayRect;
    // The info's display rectangle; zero without info.
    QVRect displayRect() override;
    // The info, borrowed; null without one.
    QVDocxRunPictInfo* getPictInfo() override;
    QVDocxPathInfo* pathInfo() const { return pictInfo; }

    // A copy of path (an empty path for null); recomputes the box, the sub-paths and the curve
    // flag.
    void setRunQVPath(QVPath* path);
    // A copy of the points (QVArray of QVPointClass; empty for null); recomputes the line type.
    void setRunLinePointArray(QVArray* points);
    // Retains info, releases the old one, recomputes the box.
    void setPictInfo(QVDocxPathInfo* info);
    // The path's box; a stroked line thinner than 0.01 grows to its line width.
    void updateBoundingBox();

    // --- Tests on one path (QVDocxRunPathGeometry.cpp) ---
    float areaIntersectionRect(QVRect r);
    bool isLooksLikeOnlyFilling();
    bool isEqualColor(QVDocx_Color color);
    bool findHideRunPaths(QVArray* paths);
    bool findHideRunImages(QVArray* images);
    bool isIntersectRunPaths(QVArray* paths, QVSize inset);
    bool isRectOverlapRunPath(QVDocxRunPath* other, bool* adjacent);
    bool isLineExtentsRunPath(QVDocxRunPath* other);
    bool isAloneRectWithRunPaths(QVArray* paths);

    // --- On arrays of path runs ---
    static QVRect BoundsOfRunPaths(QVArray* paths);
    static int CountOfPoints(QVArray* paths);
    static bool IsRunPathsComplex2Image(QVArray* paths);

    // Retained.
    QVDocxPathInfo* pictInfo = nullptr;
    // Own copy; never null.
    QVPath* runQVPath = nullptr;
    // Own copy; QVPointClass elements.
    QVArray* runLinePointArray = nullptr;
    QVRect boundingBox = {{0, 0}, {0, 0}};
    // QVPath elements; null when the path was drawn under no clip that matters.
    QVArray* clipPathArray = nullptr;
    int32_t runLineType = kQVDocxPathShape;
    // QVPath elements, the sub-paths of runQVPath.
    QVArray* subCGPaths = nullptr;
    bool isTableLine = false;
    int32_t pathBorderStyle = 0;
    bool isHaveCurve = false;

private:
    // The path the writers draw (one reference for the caller): the run's own, or for a thin
    // fill a line along it, after which the info is that of a stroked line.
    QVPath* _pathForWriting();
    // mc:AlternateContent: the DrawingML choice, then the VML fallback, of one path.
    void _writePath2007Compatibility(QVXMLFileWriter* writer);
    // w:pict holding the v:shape of path.
    void _writePath2006(QVXMLFileWriter* writer, QVPath* path);
    // w:drawing holding the anchored wps:wsp of path.
    void _writePath2007(QVXMLFileWriter* writer, QVPath* path);
    // One a:path in EMU, measured from the path's box when relative, else from (0, 0). The
    // float is not used.
    static void _writePathElement(QVXMLFileWriter* writer, QVPath* path, float, bool relative);
};
