#pragma once
// Right-to-left lines in reading order. A PDF draws a line's glyphs where they stand on the
// page, so the text read off a line of Arabic or Hebrew comes out left to right, in visual
// order ("ةيبرعلا" for "العربية"). These functions turn the pieces of one line (the texts of its
// runs, left to right as drawn) back into logical order with the Unicode bidirectional
// algorithm (UAX #9, through GNU FriBidi): a right-to-left line reads from its rightmost piece,
// and Latin words and numbers inside it keep their own left-to-right order.
//
// Reordering a visual line by the algorithm's own rules gives the logical line back for what
// pages hold in practice (words, numbers, punctuation between them); the algorithm is not an
// exact inverse for every nesting of directions, and no PDF says which was meant.
//
// Texts are UTF-8. Bytes that are no well-formed UTF-8 pass through unchanged, each counted
// as a neutral character. Pure functions, safe from any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace QVBidi {

// One stretch of the logical line: text of a single piece, all of one direction.
struct Segment {
    // Index of the piece the text comes from.
    size_t piece = 0;
    // The text in logical order (a right-to-left stretch is the piece's bytes, character by
    // character, reversed).
    std::string text;
    // The stretch is right-to-left text (an odd embedding level).
    bool rightToLeft = false;
};

// A line in logical order.
struct Line {
    // The line's base direction is right to left.
    bool rightToLeft = false;
    // The stretches in logical order; together they hold every byte of the pieces.
    std::vector<Segment> segments;
    // The segments' texts joined.
    std::string text() const;
};

// True when the text holds a strongly right-to-left character (Hebrew, Arabic, Syriac, Thaana,
// N'Ko and their presentation forms: bidirectional types R and AL). A line without one is left
// exactly as it is by every road.
bool hasRightToLeft(std::string_view text);
bool hasRightToLeft(const std::vector<std::string_view>& pieces);
// The same for one code point.
bool isRightToLeftCharacter(char32_t code);
// True for a strongly left-to-right character (bidirectional type L: Latin letters and most
// others).
bool isLeftToRightCharacter(char32_t code);

// Whether a line of these pieces reads right to left. The algorithm's own rule, the first
// strong character, cannot be told from a visual line: it stands at the left of a
// left-to-right line and at the right of a right-to-left one. So: a line whose strong
// characters at both ends are right-to-left reads right to left, one with left-to-right
// characters at both ends left to right, and a line with one of each at its ends by the
// greater number of strong characters (right to left on a tie). False without right-to-left
// characters.
bool isRightToLeftLine(const std::vector<std::string_view>& pieces);

// The pieces, given left to right as drawn, in logical order under the given base direction.
// A line without right-to-left characters under a left-to-right base comes back as one
// left-to-right segment per non-empty piece, unchanged and in order.
Line logicalLine(const std::vector<std::string_view>& pieces, bool rightToLeftBase);
// The same, with the base direction of isRightToLeftLine.
Line logicalLine(const std::vector<std::string_view>& pieces);
// One visual text in logical order (base direction of isRightToLeftLine).
std::string logicalText(std::string_view visual);

} // namespace QVBidi
