#pragma once
// The content-stream interpreter of the page scanner. It runs the operators of one page's
// content, keeps the graphics-state and resource stacks, and reports what the page shows
// (fonts, text runs, paths, pattern fills, shading fills, images) through its sendCallback_
// operations; nothing is drawn. The work of one page is bounded (GfxPageLimits): past a limit
// the page ends with a message, as if cancelled.
//
// Ownership: the interpreter owns its current state (and the saved states hanging from it),
// its resource levels, its marked-content entries and, while display() runs, its parser. The
// document, the dictionaries and the content objects it is given stay the caller's. A state
// returned by saveStateStack() belongs to the caller until it is handed back to
// restoreStateStack().
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColor.h"
#include "pdf/scan/interpreter/GfxConsumer.h"
#include "pdf/scan/interpreter/GfxPageNotes.h"
#include "pdf/scan/state/GfxClipType.h"
#include "pdf/scan/state/GfxStateMemory.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

class AnnotBorderStyle;
class Array;
class Dict;
class GList;
class GString;
class Gfx;
class GfxColorSpace;
class GfxConsumer;
class GfxFont;
class GfxImageColorMap;
class GfxPattern;
class GfxResources;
class GfxScannerConsumer;
class GfxShading;
class GfxShadingPattern;
class GfxState;
class GfxTilingPattern;
class PDFDoc;
class PDFRectangle;
class Parser;
class Stream;
class XRef;

// Operand types of the operator table; any value above tchkSCN never matches.
enum TchkType {
    tchkBool,   // boolean
    tchkInt,    // integer
    tchkNum,    // integer or real
    tchkString, // string
    tchkName,   // name
    tchkArray,  // array
    tchkProps,  // properties: dictionary or name
    tchkSCN,    // colour operand: integer, real or name
    tchkNone    // never matches
};

// Operands an operator can take; more on the stack are thrown away as they arrive.
constexpr int gfxMaxArgs = 33;

struct operatorEntry {
    char name[4];
    // n >= 0: exactly n operands are used; -n: at most n.
    int numArgs;
    TchkType tchk[gfxMaxArgs];
    void (Gfx::*func)(Object args[], int numArgs);
};

// Work one page may take, whatever its file makes of it. Nesting limits do not bound a graph
// that fans out (forms drawing the next form twice run 2^depth times), so the page itself has a
// budget; past any limit the page ends with a message and keeps what it reported, as a cancelled
// page does.
//
// Forms and annotation appearances run on one page, and for a consumer that asks for them
// tiling cells, soft-mask groups and Type 3 glyph procedures. Charts draw every marker as a
// run of one form, so this is high.
constexpr int kGfxMaxContentRunsPerPage = 100000;
// Runs started while a form that had already run on the page is running again. A form drawn
// many times over from one content (a marker, a symbol) starts none; forms that fan out start
// nearly all of theirs there, and each such run repeats work the file holds only once.
constexpr int kGfxMaxRunsInRepeatedForms = 1000;
// Operators executed on one page, those of forms and appearances included: a form's body may
// decompress to millions of operators, and each run repeats them.
constexpr long long kGfxMaxOperatorsPerPage = 50000000;
// Graphics states saved by "q" and not yet restored, counted through the forms being drawn;
// each holds its own copy of the path. Real files nest a few dozen.
constexpr int kGfxMaxSavedStates = 10000;
// Text shown on one page, that of forms and appearances included, weighed by what it costs the
// page parsers: every character code is a text event and text of its own (1), and every string
// besides a run of its own, which costs them some forty times a code in a line: strings of one
// glyph each, 100,000 of them, take a word-processing page some 300 MB and a slide 500 MB. So
// a page of dense lines converts whole up to millions of codes (an A0 poster in 6-point print
// is some 300,000, in a few hundred strings), and one of scattered glyphs up to some 100,000.
constexpr long long kGfxMaxTextCostPerPage = 4000000;
constexpr long long kGfxTextCostPerString = 40;
// Character codes of one string. A line of text is a few hundred; the string of one operator
// may hold millions, which no page shows as text.
constexpr long long kGfxMaxCodesPerString = 100000;
// Form XObjects open at once, one inside the other; deeper ones are not drawn, the rest of the
// page is.
constexpr int kGfxMaxFormDepth = 100;
// Heap bytes held at once by the page's graphics states (saved ones and those of the forms
// being drawn, with their copies of the path) and by the clip paths they keep. A clip path is
// held once, however many states share it, so this grows only with what the content builds
// and keeps; the operator limit alone still lets a page keep gigabytes, as every rectangle
// kept in a clip costs some 400 bytes. Real pages hold far less.
constexpr long long kGfxMaxStateBytesPerPage = 256LL * 1024 * 1024;

struct GfxPageLimits {
    int contentRuns = kGfxMaxContentRunsPerPage;
    int runsInRepeatedForms = kGfxMaxRunsInRepeatedForms;
    long long operators = kGfxMaxOperatorsPerPage;
    int savedStates = kGfxMaxSavedStates;
    long long textCost = kGfxMaxTextCostPerPage;
    long long textCostPerString = kGfxTextCostPerString;
    long long codesPerString = kGfxMaxCodesPerString;
    int formDepth = kGfxMaxFormDepth;
    long long stateBytes = kGfxMaxStateBytesPerPage;
};

// One open "BMC"/"BDC": its kind and the visibility in force when it began.
enum GfxMarkedContentKind { gfxMCOptionalContent, gfxMCActualText, gfxMCOther };

struct markedContentEntry {
    GfxMarkedContentKind kind;
    int contentVisible;
};

// The outermost open "Span" with an "ActualText" entry. Its text replaces the glyphs of the
// span (ISO 32000-1, 14.9.4): they still draw but are not reported as text, and the replacement
// is reported once when the span ends, where its first glyph stands and with the advance of
// its glyphs. Owned by the interpreter.
struct GfxActualTextSpan {
    GfxActualTextSpan() = default;
    ~GfxActualTextSpan();
    GfxActualTextSpan(const GfxActualTextSpan&) = delete;
    GfxActualTextSpan& operator=(const GfxActualTextSpan&) = delete;

    // The replacement's values; empty for an empty ActualText, which only takes the glyphs away.
    std::vector<unsigned int> text;
    // A copy of the state at the span's first shown glyph (owned), null until one is shown.
    GfxState* first = nullptr;
    int firstTextObject = 0;
    int firstShow = 0;
    // The content run (Gfx::runDepth) the span began in and the one its first glyph showed in.
    int openRun = 0;
    int firstRun = 0;
    // The glyphs' displacements: summed, and the line offset after the last one, for the span's
    // advance in text space; sameMatrix while every glyph showed under the first one's matrix.
    double sumDx = 0, sumDy = 0;
    double widestDx = 0;
    double endLineX = 0, endLineY = 0;
    bool sameMatrix = true;
    bool vertical = false;
    // Reported already (its first glyph's run ended first); later glyphs are only taken away.
    bool reported = false;
};

class Gfx {
public:
    // The interpreter of page pageNum (1-based). resDict (may be null) is the page's resource
    // dictionary; cropBox null means no crop. abortCheck must be given; it is polled with
    // abortCheckDataA and a non-zero answer stops the page.
    Gfx(PDFDoc* docA, int pageNumA, Dict* resDict, double hDPI, double vDPI, PDFRectangle* box,
        PDFRectangle* cropBox, int rotate, int (*abortCheckA)(void*), void* abortCheckDataA);
    ~Gfx();

    Gfx(const Gfx&) = delete;
    Gfx& operator=(const Gfx&) = delete;

    // Runs a content stream or an array of content streams (the object stays the caller's).
    // Allocation failures (GMemException, std::bad_alloc) leave this call after the parser and
    // the operands are released; the interpreter stays usable for deletion.
    void display(Object* contents, int topLevel = 1);
    // Draws one annotation appearance (a stream, or any other object for none) fitted into
    // the rectangle under the given name, then its border when borderStyle (borrowed, may be
    // null) has a width. The border's colour, width, dash and path stay in the state.
    void drawAnnot(Object* str, AnnotBorderStyle* borderStyle, double xMin, double yMin,
                   double xMax, double yMax, char* name);

    void saveState();
    void restoreState();
    // The current state (owned by the interpreter), for the page display's annotation flag.
    GfxState* getState() { return state; }

    // Where reports go instead of the page's scanner; null (the default) uses the scanner.
    // The consumer is borrowed; what it wants (GfxConsumer::wants) is asked once, here.
    void setConsumer(GfxConsumer* consumerA);
    // The page's work limits, the defaults unless set (before display) to others.
    void setPageLimits(const GfxPageLimits& limits) { pageLimits = limits; }

    // Reports, in content order. Each polls the abort check first and sends nothing once it
    // answers non-zero. Names are turned into item names (form depth and name around them).
    void sendCallback_didScanFont(GfxState* s, GfxFont* font, float fontSize);
    void sendCallback_didScanText(GfxState* s, unsigned int* unicode, int length, double dx,
                                  double dy);
    void sendCallback_didScanPath(GfxState* s, bool stroke, bool fill, bool eoFill);
    void sendCallback_didScanPathPattern(GfxState* s, bool stroke, bool fill, bool eoFill,
                                         const char* name);
    void sendCallback_didScanShadingFill(GfxState* s, GfxShading* shading, const char* name);
    void sendCallback_didScanImage(GfxState* s, Object* ref, Stream* str, int width, int height,
                                   GfxImageColorMap* colorMap, int* maskColors, int inlineImg,
                                   const char* name);
    void sendCallback_didScanImageMasked(GfxState* s, Object* ref, Stream* str, int width,
                                         int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                         int maskWidth, int maskHeight,
                                         GfxImageColorMap* maskColorMap, int maskInvert,
                                         const char* name);
    void sendCallback_didScanImageMaskedSoft(GfxState* s, Object* ref, Stream* str, int width,
                                             int height, GfxImageColorMap* colorMap,
                                             Stream* maskStr, int maskWidth, int maskHeight,
                                             GfxImageColorMap* maskColorMap, double* matte,
                                             const char* name);
    void sendCallback_didScanImageMask(GfxState* s, Object* ref, Stream* str, int width, int height,
                                       GfxImageColorMap* colorMap, int invert, int inlineImg,
                                       GfxRGB fillColor, const char* name);

    // The operator table (sorted by name, byte order) and its size.
    static const operatorEntry opTab[];
    static const int numOps;
    // The row of an operator name, or null.
    static const operatorEntry* findOp(const char* name);
    // Non-zero when arg has the type.
    static int checkArg(Object* arg, TchkType type);
    // "AbsoluteColorimetric" 0, "Saturation" 2, "Perceptual" 3, anything else 1.
    static int parseRenderingIntent(const char* name);

private:
    // Item name of a reported resource: the name, or pattern formatted with the state's form
    // depth and name inside forms; always NUL-terminated within 1024 bytes.
    void makeItemName(GfxState* s, const char* pattern, const char* name, char* out);
    // The scanner's abort answer; cancellation is sticky once seen.
    int checkAbort();
    // Ends the page over a work budget, then the page stops as if cancelled. The first budget
    // met is told (noteBudget) as "stopped <done>, the page's <budgetName>; the rest of the
    // page is left out."
    void endPageOverLimit(GfxPageBudget budget, const std::string& done, const char* budgetName);
    // Tells note (a sentence, told after "Page N: ") once per budget, to the reader's messages
    // and to the page's notes (GfxPageNotes). Alone it ends nothing: a budget that leaves out
    // only a part of the page says so and the page goes on.
    void noteBudget(GfxPageBudget budget, const std::string& note);
    // Forms being drawn, by object number (num >= 0) or, for a form without one, by its
    // stream; a form met again inside itself is skipped. `repeat` marks a form that had run
    // on the page before.
    struct OpenForm {
        Ref ref;
        Stream* str;
        bool repeat;
    };
    // Counts the run of self about to start and sets its repeat mark; false, and the page has
    // ended, past a limit.
    bool countContentRun(OpenForm& self);
    void pushOpenForm(const OpenForm& self);
    void popOpenForm();
    // The consumer set on the interpreter, else the adapter over the scanner of the page being
    // run; null when there is neither (the report is dropped). Owned by the interpreter.
    GfxConsumer* findReceiver();
    // The receiver of the next event, or null when the scan is cancelled or nobody listens.
    GfxConsumer* receiverForEvent();
    // State and clip events for a consumer set on the interpreter (never the scanner); sent
    // also after a cancel, so that saves and restores stay paired.
    void notifyClip(GfxClipType type);
    void notifyClipToStrokePath();

    void go(int topLevel);
    void execOp(Object* cmd, Object args[], int numArgs);
    int getPos();

    GfxState* saveStateStack();
    void restoreStateStack(GfxState* oldState);
    void pushResources(Dict* resDict);
    void popResources();

    // Path construction.
    void opMoveTo(Object args[], int numArgs);
    void opLineTo(Object args[], int numArgs);
    void opCurveTo(Object args[], int numArgs);
    void opCurveTo1(Object args[], int numArgs);
    void opCurveTo2(Object args[], int numArgs);
    void opRectangle(Object args[], int numArgs);
    void opClosePath(Object args[], int numArgs);

    // Path painting and clipping.
    void opEndPath(Object args[], int numArgs);
    void opStroke(Object args[], int numArgs);
    void opCloseStroke(Object args[], int numArgs);
    void opFill(Object args[], int numArgs);
    void opEOFill(Object args[], int numArgs);
    void opFillStroke(Object args[], int numArgs);
    void opCloseFillStroke(Object args[], int numArgs);
    void opEOFillStroke(Object args[], int numArgs);
    void opCloseEOFillStroke(Object args[], int numArgs);
    void opClip(Object args[], int numArgs);
    void opEOClip(Object args[], int numArgs);
    void paintPath(bool closeFirst, bool stroke, bool fill, bool eoFill);
    void doDrawPath(bool stroke, bool fill, bool eoFill, const char* name);
    void doEndPath();

    // Graphics state.
    void opSave(Object args[], int numArgs);
    void opRestore(Object args[], int numArgs);
    void opConcat(Object args[], int numArgs);
    void opSetDash(Object args[], int numArgs);
    void opSetFlat(Object args[], int numArgs);
    void opSetLineJoin(Object args[], int numArgs);
    void opSetLineCap(Object args[], int numArgs);
    void opSetMiterLimit(Object args[], int numArgs);
    void opSetLineWidth(Object args[], int numArgs);
    void opSetRenderingIntent(Object args[], int numArgs);
    void opSetExtGState(Object args[], int numArgs);
    void opSetCharWidth(Object args[], int numArgs);
    void opSetCacheDevice(Object args[], int numArgs);
    void setDash(Array* dashArray, double phase);
    void doSetTransfer(Object* obj);
    void doSoftMaskDict(Dict* maskDict);
    // luminosity, backdrop (null: black) and transfer (256 mask values, null: identity) matter
    // to a consumer that runs soft-mask groups.
    void doSoftMask(Object* maskStream, GfxColorSpace* blendingColorSpace, bool luminosity,
                    const GfxColor* backdrop, const unsigned char* transfer);
    // The mask's group for a consumer that runs them, between its begin and end events.
    void runSoftMaskGroup(Object* maskStream, GfxColorSpace* blendingColorSpace, bool luminosity,
                          const GfxColor* backdrop, const unsigned char* transfer);

    // Colour.
    void opSetFillGray(Object args[], int numArgs);
    void opSetStrokeGray(Object args[], int numArgs);
    void opSetFillCMYKColor(Object args[], int numArgs);
    void opSetStrokeCMYKColor(Object args[], int numArgs);
    void opSetFillRGBColor(Object args[], int numArgs);
    void opSetStrokeRGBColor(Object args[], int numArgs);
    void opSetFillColorSpace(Object args[], int numArgs);
    void opSetStrokeColorSpace(Object args[], int numArgs);
    void opSetFillColor(Object args[], int numArgs);
    void opSetStrokeColor(Object args[], int numArgs);
    void opSetFillColorN(Object args[], int numArgs);
    void opSetStrokeColorN(Object args[], int numArgs);
    bool ignoringColorOps();
    void setColorSpace(Object args[], bool stroke);
    void setColorN(Object args[], int numArgs, bool stroke);

    // Text, marked content, images, forms and shadings.
    void opBeginText(Object args[], int numArgs);
    void opEndText(Object args[], int numArgs);
    void opSetCharSpacing(Object args[], int numArgs);
    void opSetFont(Object args[], int numArgs);
    void opSetTextLeading(Object args[], int numArgs);
    void opSetTextRender(Object args[], int numArgs);
    void opSetTextRise(Object args[], int numArgs);
    void opSetWordSpacing(Object args[], int numArgs);
    void opSetHorizScaling(Object args[], int numArgs);
    void opTextMove(Object args[], int numArgs);
    void opTextMoveSet(Object args[], int numArgs);
    void opSetTextMatrix(Object args[], int numArgs);
    void opTextNextLine(Object args[], int numArgs);
    void opShowText(Object args[], int numArgs);
    void opMoveShowText(Object args[], int numArgs);
    void opMoveSetShowText(Object args[], int numArgs);
    void opShowSpaceText(Object args[], int numArgs);
    void opXObject(Object args[], int numArgs);
    void opBeginImage(Object args[], int numArgs);
    void opImageData(Object args[], int numArgs);
    void opEndImage(Object args[], int numArgs);
    void opShFill(Object args[], int numArgs);
    void opBeginIgnoreUndef(Object args[], int numArgs);
    void opEndIgnoreUndef(Object args[], int numArgs);
    void opBeginMarkedContent(Object args[], int numArgs);
    void opEndMarkedContent(Object args[], int numArgs);
    void opMarkPoint(Object args[], int numArgs);
    // Removes the top marked-content entry as "EMC" does (the stack is not empty).
    void closeMarkedContent();
    // A shown code inside an ActualText span: taken into the span instead of reported.
    void coverByActualText(double dx, double dy);
    // Reports the open span's replacement (once) and, with close, ends the span.
    void reportActualText(bool close);
    // Sends a text run carrying the given text-object and show numbers.
    void sendTextRun(GfxState* s, unsigned int* unicode, int length, double dx, double dy,
                     int textObject, int show);
    // Text showing: one text run per character code of s with the current font.
    void doShowText(GString* s);
    // The move of "T*": down by the leading, to a new line.
    void moveToNextLine();
    // Counts a text-showing operator, before anything else it does.
    void countShowText();

    // Images, forms and pattern fills.
    void doImage(Object* ref, Stream* str, int inlineImg, const char* name);
    // A new stream over an inline image's data, owned by the caller; null after a message.
    Stream* buildImageStream();
    // ref (may be null) is the form's unresolved entry; it tells a form already being drawn.
    void doForm(Object* str, char* name, Object* ref = nullptr);
    // A transparency group's attributes, as a form's /Group gives them.
    struct TransparencyGroup {
        GfxColorSpace* blendingSpace;
        bool isolated;
        bool knockout;
    };
    // group: reported to a consumer that asks for groups (null: the form is not one).
    void drawForm(Object* str, Dict* resDict, double* matrix, double* bbox, int transpGroup,
                  const TransparencyGroup* group = nullptr);
    // Fills with a tiling or shading pattern; use ("fill", "stroke") names it in the error.
    void doPattern(GfxPattern* pattern, int stroke, int eoFill, int text, const char* use);
    void doPatternFill(int eoFill);
    void doPatternText();
    void doPatternImageMask(Object* ref, Stream* str, int width, int height, int invert,
                            int inlineImg);
    void doShadingPatternFill(GfxShadingPattern* sPat, int stroke, int eoFill, int text);
    void doTilingPatternFill(GfxTilingPattern* tPat, int stroke, int eoFill, int text);
    // A path painted with patterns, run pattern by pattern for a consumer that wants tiling
    // cells: the fill first, then the stroke.
    void doPatternPath(bool stroke, bool fill, bool eoFill);
    void doPatternStroke();
    // Runs a Type 3 glyph's procedure for the glyph event g, at the text state's position.
    void doType3Glyph(GfxFont* font, const GfxGlyph& g, unsigned int code);
    // Sends the glyph event of one shown code (n bytes at bytes; cid as the font decoded it)
    // and runs its Type 3 procedure, as the consumer asked.
    void reportGlyph(GfxFont* font, const char* bytes, int n, unsigned int cid, double dx,
                     double dy);

    PDFDoc* documentRef;
    XRef* xrefTable;
    int printCommands;
    GfxResources* resourceStack;
    int opCounter;
    GfxState* state;
    GfxClipType pendingClip;
    int ignoreUndefDepth;
    double baseMatrix[6];
    int formDepth;
    int contentVisible;
    GList* markedContentStack;
    // Entries of markedContentStack below this index belong to the content runs around the
    // current one; those above it are closed when the run ends.
    int markedContentBase;
    // Content runs (page, forms, appearances, glyph procedures, cells) open at once.
    int runDepth;
    GfxActualTextSpan* actualText;
    int textObjectCount;
    int showTextCount;
    Parser* parser;
    int (*abortCheck)(void*);
    void* abortCheckData;
    int pageNum;
    GfxConsumer* consumer;
    GfxConsumerWants consumerWants;
    GfxScannerConsumer* scannerConsumer;
    bool aborted;
    GfxPageLimits pageLimits;
    bool overPageLimit;
    int contentRuns;
    int runsInRepeatedForms;
    long long operatorsRun;
    long long textCodesShown;
    long long textStringsShown;
    long long textCostSpent;
    // Budgets already told (bits by GfxPageBudget).
    unsigned notedBudgets;
    // What the states and their clip paths hold; every state of the page counts into it.
    GfxStateMemory stateMemory;
    std::vector<OpenForm> openForms;
    // Open forms marked repeat.
    int openRepeats;
    // Every form run on the page so far, as (num, gen, stream) with the stream null for a
    // form with an object number.
    std::set<std::tuple<int, int, const Stream*>> formsRun;
};
