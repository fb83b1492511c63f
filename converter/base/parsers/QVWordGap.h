#pragma once
// What the horizontal gap between two pieces of text on one line reads as: nothing (letters of
// one word set a little apart), one word space, or a wide gap that a format fills its own way
// (a tab stop in a one-line word-processing paragraph, several blanks on a slide). The
// word-processing and the presentation page parsers both ask it, so that the same page gives
// the same words in every format.
//
// The gap is measured along the line in page space (points), from where the left piece's
// advance ends to where the right piece starts; negative when they overlap. The caller deals
// with pieces printed over one another before asking: the rule reads gaps from a little below
// zero upwards.
//
// The yardstick is the width of a blank in each piece's font at its size (page space), as the
// page's strings tell it (QVShownTextJoiner::blankSpaceWidth). A font that names no blank of its
// own, as most of TeX's do, still gives a width near a word space: half an em, or the advance
// of its narrowest string; the rule reads no blank wider than half an em (a fixed-width font
// that names none is given a whole em).
//
// Pure arithmetic; no state.
#include <cstdint>
#include <string_view>

// Below this a gap is never a word space (points): the kerning and rounding of one word.
constexpr float kQVWordGapLeast = 1.0f;
// Gaps below this (points), or below this many blanks of the left piece, are one word space;
// wider ones are wide.
constexpr float kQVWordGapBlankLimit = 3.1f;
constexpr float kQVWordGapBlankShare = 1.5f;

enum class QVWordGapKind {
    // Closer than the smallest word space: the two pieces touch.
    Touching,
    // A little apart but still one word (a letter set apart, wide characters, a blank already
    // in the text, letter spacing, symbol fonts).
    Joined,
    // One word space.
    Blank,
    // Wider than a word space: columns of a table, a tab stop.
    Wide,
};

// What the rule reads of one piece of text.
struct QVWordGapSide {
    // UTF-8 text of the piece; the rule reads its length and its first and last characters.
    std::string_view text;
    // The width of a blank in the piece's font at its size, page space.
    float blankWidth = 0.0f;
    // The room the piece sets between its letters beyond their widths (page space, per letter);
    // 0 when unknown.
    float letterSpacing = 0.0f;
    // The width of the piece's glyph box for one em (its font size along the line); 0 when
    // unknown.
    float emWidth = 0.0f;
    // The piece's font is a symbol font (its glyphs are pictures, not letters of words).
    bool symbolFont = false;
};

// The reading of a gap between left and right. severalLines is true in a paragraph of several
// lines, where a wide gap is a justified word space rather than a tab.
QVWordGapKind QVWordGapOf(float gap, const QVWordGapSide& left, const QVWordGapSide& right,
                          bool severalLines);

// The smallest gap that may be a word space after left: a third of its blank, at least
// kQVWordGapLeast; kQVWordGapLeast itself after a comma or semicolon, which a thin space
// parts from what follows.
float QVWordGapSmallest(const QVWordGapSide& left);

// True when the font name names a symbol font (Symbol, Wingdings, Webdings, Dingbats, Marlett).
bool QVWordGapIsSymbolFontName(std::string_view fontName);

// A cased letter that its upper-case mapping changes: a line going on with one continues the
// word a hyphen broke at the line end above.
bool QVWordGapIsLowercaseLetter(uint32_t codePoint);
