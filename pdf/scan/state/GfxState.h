#pragma once
// The graphics state the content interpreter tracks while it runs a page. States saved by "q"
// form a chain through `saved`; the interpreter pops and deletes them. The page scanner and the
// page parsers read the fields directly during a callback, on the interpreter's thread.
//
// Ownership: a state owns its two colour spaces, two patterns, transfer functions, dash array
// and current path, and holds one share of each path of its clip ring (a clip path is made
// once and shared by the states saved or copied from the state that made it); it borrows the
// font and the memory count; `saved` is a link only.
#include "pdf/scan/color/GfxColor.h"
#include "pdf/scan/state/GfxClipType.h"
#include "pdf/scan/state/GfxPath.h"
#include "pdf/scan/state/GfxStateMemory.h"

class GfxColorSpace;
class GfxFont;
class GfxPattern;
class Function;
class Object;
class PDFRectangle;

typedef int GfxBlendMode;

// Number of clip paths the state remembers; older ones are overwritten in turn.
constexpr int gfxClipPathRingSize = 32;
// Matrix entries are clamped into this range so that hostile matrices stay finite.
constexpr double gfxMaxMatrixEntry = 1e10;

class GfxState {
public:
    // The state for a page: identity CTM in PDF user space whatever the rotation. The
    // resolutions and upsideDown have no effect.
    GfxState(double hDPIA, double vDPIA, PDFRectangle* pageBox, int rotateA, int upsideDown);
    // Copy whose owned objects are independent copies and whose clip ring shares the paths of
    // state's; `saved` becomes null. copyPath 0 leaves a new empty path. The copy counts into
    // state's memory count.
    GfxState(GfxState* state, int copyPath);
    // Deletes what the state owns and gives back its clip path shares; `saved` is not touched.
    ~GfxState();

    GfxState(const GfxState&) = delete;
    GfxState& operator=(const GfxState&) = delete;

    // A new state owned by the caller.
    GfxState* copy(int copyPath) { return new GfxState(this, copyPath); }
    // A copy whose `saved` is this state; the caller makes it current.
    GfxState* save();
    // The state to make current: the saved one, which takes over this state's path, current
    // point and text-line offset; this state is deleted. Without a saved state, this state.
    GfxState* restore();
    int hasSaves() { return saved != nullptr; }
    // Makes this state, which counts into no memory count yet and shares no clip path, and
    // every state later made from it count into memory (borrowed, outlives them): its own
    // bytes and those of its clip paths are added now, and each state and clip path adds its
    // bytes when made and takes them back when deleted.
    void countMemoryIn(GfxStateMemory* memory);

    // Matrices (entries clamped into +-gfxMaxMatrixEntry).
    void setCTM(double a, double b, double c, double d, double e, double f);
    void concatCTM(double a, double b, double c, double d, double e, double f);
    void shiftCTM(double tx, double ty);
    void setTextMat(double a, double b, double c, double d, double e, double f);
    void concatTextMat(double a, double b, double c, double d, double e, double f);
    // Adds to the text-line offset, unscaled and untransformed; shift does the same.
    void textShift(double tx, double ty);
    void shift(double dx, double dy);

    void transform(double x1, double y1, double* x2, double* y2);
    void transformDelta(double x1, double y1, double* x2, double* y2);
    double transformWidth(double w);
    double getTransformedFontSize();
    void getFontTransMat(double* m11, double* m12, double* m21, double* m22);

    // Setters taking ownership; the old object is deleted. Null is allowed.
    void setFillColorSpace(GfxColorSpace* colorSpace);
    void setStrokeColorSpace(GfxColorSpace* colorSpace);
    void setFillPattern(GfxPattern* pattern);
    void setStrokePattern(GfxPattern* pattern);
    // Takes the four slots (null, one function in slot 0, or four).
    void setTransfer(Function** funcs);
    // dash comes from gmallocn (or is null with length 0) and is taken over.
    void setLineDash(double* dash, int length, double start);
    void setPath(GfxPath* pathA);
    void clearPath();
    void setFont(GfxFont* fontA, double fontSizeA)
    {
        font = fontA;
        fontSize = fontSizeA;
    }

    // Path building; the interpreter checks for a current point before segments and close.
    int isCurPt() { return path->isCurPt(); }
    int isPath() { return path->isPath(); }
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void closePath();

    // Clip bounding box, in the CTM's target space.
    void clip();
    void clipToStrokePath();
    void clipToRect(double xMin, double yMin, double xMax, double yMax);
    void getClipBBox(double* xMin, double* yMin, double* xMax, double* yMax);
    // The clip box mapped back to user space; non-finite for a singular CTM.
    void getUserClipBBox(double* xMin, double* yMin, double* xMax, double* yMax);
    // Stores a deep copy of the current path in the clip ring, tagged with type and the CTM;
    // states saved from this one later share it.
    void saveClipPath(GfxClipType type);

    // 1 and mode set for a known name, or an array (first known name; Normal when none).
    static int parseBlendMode(Object* obj, GfxBlendMode* mode);

    char formName[256];
    int formDepth;
    // Opacity of the form layer being drawn; also the soft-mask opacity the page parsers read.
    float formOpacity;
    double hDPI, vDPI;
    double ctm[6];
    double px1, py1, px2, py2;
    double pageWidth, pageHeight;
    int rotate;

    GfxColorSpace* fillColorSpace;
    GfxColorSpace* strokeColorSpace;
    GfxColor fillColor;
    GfxColor strokeColor;
    GfxPattern* fillPattern;
    GfxPattern* strokePattern;
    GfxBlendMode blendMode;
    double fillOpacity, strokeOpacity;
    int fillOverprint, strokeOverprint;
    int overprintMode;
    int renderingIntent;
    Function* transfer[4];

    double lineWidth;
    double* lineDash;
    int lineDashLength;
    double lineDashStart;
    int flatness;
    int lineJoin;
    int lineCap;
    double miterLimit;
    int strokeAdjust;

    GfxFont* font;
    double fontSize;
    double textMat[6];
    double charSpace, wordSpace;
    double horizScaling;
    double leading;
    double rise;
    int render;

    GfxPath* path;
    double curX, curY;
    double lineX, lineY;

    // Shared with other states: read them, never change or delete them.
    GfxPath* clipPathArray[gfxClipPathRingSize];
    int clipPathCount;
    double clipXMin, clipYMin, clipXMax, clipYMax;

    int ignoreColorOps;
    GfxState* saved;
    // States saved beneath this one, those of the forms around it included: a copy keeps the
    // count, a save adds one.
    int saveDepth;

    int drawingAnnotation;
    int textObjectNumber;
    int showTextNumber;
    // Index of the annotation whose appearance is being drawn; set with drawingAnnotation.
    int annotationIndex;
    // A second rendering mode some page parsers read; nothing sets it, it stays 0.
    int render2;
    // Set when a soft mask halved fillOpacity; a mask met again does not halve it twice. A new
    // fill opacity clears it.
    int fillOpacityHalved;

private:
    // Intersects the clip box with a bounding box, widened by (h, v).
    void intersectClip(double xMin, double yMin, double xMax, double yMax);
    void pathBBox(double* xMin, double* yMin, double* xMax, double* yMax);
    // Gives back the state's share of a clip path (may be null), deleting it at the last.
    void dropClipPath(GfxPath* clipPath);
    // The bytes the state itself costs: its fields, its path and its dash array as made.
    long long ownBytes();

    // Where the state counts its bytes; null for none.
    GfxStateMemory* memory;
    // The bytes added to memory when the state was made, taken back when it is deleted.
    long long countedBytes;
};
