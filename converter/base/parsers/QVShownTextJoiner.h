#pragma once
// Joins the page scanner's per-code text events into one string per shown piece of text, for
// the parsers that place text string by string (word-processing, presentation).
//
// The scanner reports every character code of a text-show operator as its own event, with the
// graphics state as it stands before that code's displacement. Consecutive codes join when
// they carry the same begin-text and show-text counters of the state, the same font, and each
// starts where the last one ended (its text-line position is the last one's moved by the last
// advance). A kerning step inside a TJ array, a new operator, a new BT block, a graphics event
// and the end of the scan each end the string. Codes whose text is empty are dropped. Where the
// character spacing (Tc) alone moves each code on by most of a word space, as some producers
// set the words of a justified line, the joined text holds a blank between the codes; a blank
// code whose spacing leaves it almost no width (a means to move the pen) is left out.
//
// A joined string is handed on as a QVShownText: its text, the sum of the advances, and what
// placement reads of the graphics state at its first code, copied there. The state is borrowed
// per event and changes (or is deleted, with the fonts of a form's resources) before the string
// is known to be complete, so nothing of it is kept: the font's names, flags, metrics and space
// width, the colours as RGB, the opacities, the counters and the saved clip paths (as QVPaths)
// are copies.
//
// The counters of annotation appearances continue those of the page, so a string never joins
// across the page and an annotation.
//
// A parser that places one run per show-text operator anyway may ask the joiner to join across
// the small kerning steps of a TJ array too (setJoinsKerningSteps): producers that kern every
// glyph or two would otherwise hand on a string per glyph or two. The string then lists its
// pieces, each the stretch between two steps with its own text-line position and advance, so
// that the parser can still place every piece where it stands; a step is small while it moves
// the pen by no more than kQVShownTextLargestJoinedStep of the font size either way (horizontal
// writing only), and the blanks the character spacing stands for are never added at a step. A
// string holds kQVShownTextMostPieces pieces at most.
//
// Use: the parser calls add() from its text event, flush() from every graphics event and after
// the scan, and reset() when a page starts. The sink runs inside add() or flush(), on the
// caller's thread; the QVShownText it gets is valid for the call only. One joiner serves one
// parser on one thread.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/graphics/QVGeometry.h"

class GfxPath;
class GfxState;
class QVArray;
class QVString;

// The widest kerning step (ems, either way) a string is joined across, when asked: a point at
// ten points, the widest gap word-processing layout reads as none; the letter-spaced lines of
// justified text step by half of it.
constexpr double kQVShownTextLargestJoinedStep = 0.1;

// The most pieces a string is joined of: past it, the next piece starts a string of its own.
// Bounds the work a parser does per string when it compares its pieces with one another (a
// kerned line holds some fifty).
constexpr size_t kQVShownTextMostPieces = 256;

// One stretch of a string joined across kerning steps: its text ends at byte textEnd of the
// string, it starts at (lineX, lineY) in text space, and it advances by advance from its first
// glyph's start to its last one's end (the character spacing after it left out).
struct QVShownTextPiece {
    size_t textEnd = 0;
    double lineX = 0.0;
    double lineY = 0.0;
    QVSize advance = QVSize{};
};

struct QVShownText {
    QVShownText() = default;
    ~QVShownText();
    QVShownText(const QVShownText&) = delete;
    QVShownText& operator=(const QVShownText&) = delete;

    // Copies what a string's style reads of the state (QVShownTextStyle): the font size, the
    // rendering mode, the fill colour and opacity, and the font's names, flags and metrics
    // (hasFont false and those left as they are without a font). For a parser that styles the
    // state of a single code without joining.
    void copyStyleOf(const GfxState* state);

    // The joined text, UTF-8.
    std::string text;
    // The sum of the codes' advances less the character spacing after the last one (where no
    // glyph stands), text space: from the first glyph's start to the last one's end.
    QVSize advance = QVSize{};

    // The graphics state at the first code.
    double ctm[6] = {1, 0, 0, 1, 0, 0};
    double textMat[6] = {1, 0, 0, 1, 0, 0};
    double lineX = 0.0;
    double lineY = 0.0;
    double fontSize = 0.0;
    double horizScaling = 1.0;
    // The PDF text rendering mode (Tr) and the second mode some parsers test (always 0).
    int render = 0;
    int render2 = 0;
    // Fill and stroke colour in RGB, each component 16.16 fixed point (65536 full).
    int fillRGB[3] = {0, 0, 0};
    int strokeRGB[3] = {0, 0, 0};
    double fillOpacity = 1.0;
    double strokeOpacity = 1.0;
    float formOpacity = 1.0f;
    int formDepth = 0;
    bool drawingAnnotation = false;
    int annotationIndex = 0;
    int textObjectNumber = 0;
    int showTextNumber = 0;

    // The font; hasFont false leaves the rest empty.
    bool hasFont = false;
    std::string fontName;
    std::string fontNameReplace;
    unsigned int fontFlags = 0;
    bool fontFixedWidth = false;
    float fontAscent = 0.0f;
    float fontDescent = 0.0f;
    // The font's object number and generation: the key of the learned space width.
    int fontNum = 0;
    int fontGen = 0;
    // The font's space width per unit of font size, as the font (and the strings before this
    // one, see QVShownTextJoiner::blankSpaceWidth) knew it at the first code.
    double fontBlankSpaceWidth = 0.5;

    // The saved clip paths of the state (QVPaths, one reference owned), null when it had none.
    // Strings clipped by the same paths share one array; nobody changes it.
    QVArray* clipPaths = nullptr;

    // The pieces, in order, of a string joined across kerning steps; empty for a string of
    // one piece (its text, lineX, lineY and advance say it all).
    std::vector<QVShownTextPiece> pieces;
};

class QVShownTextJoiner {
public:
    using Sink = std::function<void(const QVShownText& text)>;

    explicit QVShownTextJoiner(Sink sinkA) : sink(std::move(sinkA)) { }
    // Drops the pending string without handing it on.
    ~QVShownTextJoiner();
    QVShownTextJoiner(const QVShownTextJoiner&) = delete;
    QVShownTextJoiner& operator=(const QVShownTextJoiner&) = delete;

    // One code's event (state and text borrowed): joins it to the pending string or hands the
    // pending one on and starts a new one. Null state or text, or empty text: dropped.
    void add(const GfxState* state, const QVString* text, QVSize advance);
    // Hands the pending string on, if any.
    void flush();
    // Forgets the pending string without handing it on, and what was learned of the fonts.
    void reset();
    // True while a string waits.
    bool hasPending() const { return pending != nullptr; }
    // Whether strings join across small kerning steps (false by default); set before a scan.
    void setJoinsKerningSteps(bool joins) { joinsKerningSteps = joins; }

    // The font's space width per unit of font size, lowered to `observed` (the string's advance
    // per unit of size and scaling) when that is smaller and above 1e-5; the lowered width is
    // kept for the font's later strings on this page, as the font itself would keep it.
    double blankSpaceWidth(const QVShownText& text, double observed);

private:
    void start(const GfxState* state, const QVString* text, QVSize advance);
    // Whether the code continues the pending string after a small kerning step.
    bool stepsOnFromPending(const GfxState* state) const;
    // Ends the pending string's current piece where its text now ends.
    void closePiece();
    // The font's space width per unit of font size as the string knew it, or a typical one
    // when the font gave none.
    static double blankWidthOf(const QVShownText& text);

    Sink sink;
    // The string being joined; owned.
    QVShownText* pending = nullptr;
    // Where the next code of the pending string must start (text space), and its font.
    double nextLineX = 0.0;
    double nextLineY = 0.0;
    QVSize lastAdvance = QVSize{};
    // The character spacing after the pending string's last code.
    QVSize lastSpacing = QVSize{};
    const void* pendingFont = nullptr; // compared only, never read
    // The pending string's current piece: where it starts and its advance so far.
    double pieceLineX = 0.0;
    double pieceLineY = 0.0;
    QVSize pieceAdvance = QVSize{};
    bool joinsKerningSteps = false;
    // Space widths learned per font (object number, generation).
    std::map<std::pair<int, int>, double> learnedBlank;
    // The clip paths of the last string with clips (one reference owned) and copies of the
    // state's paths they were made of (owned): a producer that clips every text object to one
    // area has it converted once.
    QVArray* lastClipPaths = nullptr;
    std::vector<GfxPath*> lastClipSources;
    // The state's clip paths as QVPaths, one reference owned by the caller.
    QVArray* clipPathsOf(const GfxState* state, int count);
    void forgetClipPaths();
};
