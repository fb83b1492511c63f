#include "foundation/text/QVBidi.h"

#include <fribidi.h>

#include <limits>
#include <numeric>

#include "foundation/text/QVUTF8.h"

namespace {

// The replacement character's type (neutral) stands for bytes that are no UTF-8.
constexpr FriBidiChar kNotUTF8 = 0xFFFD;

// One character of the line: where its bytes lie and what it is.
struct Character {
    size_t piece;
    size_t start;
    size_t length;
    FriBidiChar code;
};

std::vector<Character> charactersOf(const std::vector<std::string_view>& pieces)
{
    std::vector<Character> characters;
    for (size_t p = 0; p < pieces.size(); ++p) {
        const std::string_view text = pieces[p];
        size_t i = 0;
        while (i < text.size()) {
            const size_t valid = utf8validlength(text.data() + i, text.size() - i);
            FriBidiChar code = kNotUTF8;
            if (valid > 0) {
                unicode_t cp = 0;
                codepoint_read(text.data() + i, valid, &cp);
                code = cp;
            }
            const size_t length = valid > 0 ? valid : 1;
            characters.push_back({p, i, length, code});
            i += length;
        }
    }
    return characters;
}

bool isStrongRightToLeft(FriBidiCharType type)
{
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL;
}

// What the strong characters of a line say about its direction.
struct StrongCharacters {
    size_t leftToRight = 0;
    size_t rightToLeft = 0;
    // The leftmost and the rightmost strong character are right-to-left.
    bool leftEdgeRightToLeft = false;
    bool rightEdgeRightToLeft = false;
};

StrongCharacters strongCharactersOf(const std::vector<std::string_view>& pieces)
{
    StrongCharacters strong;
    for (const Character& c : charactersOf(pieces)) {
        const FriBidiCharType type = fribidi_get_bidi_type(c.code);
        const bool right = isStrongRightToLeft(type);
        if (!right && type != FRIBIDI_TYPE_LTR) {
            continue;
        }
        if (strong.leftToRight + strong.rightToLeft == 0) {
            strong.leftEdgeRightToLeft = right;
        }
        strong.rightEdgeRightToLeft = right;
        ++(right ? strong.rightToLeft : strong.leftToRight);
    }
    return strong;
}

// Every non-empty piece as it is, left to right.
QVBidi::Line unchanged(const std::vector<std::string_view>& pieces, bool rightToLeftBase)
{
    QVBidi::Line line;
    line.rightToLeft = rightToLeftBase;
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (!pieces[p].empty()) {
            line.segments.push_back({p, std::string(pieces[p]), false});
        }
    }
    return line;
}

} // namespace

std::string QVBidi::Line::text() const
{
    std::string joined;
    for (const Segment& segment : segments) {
        joined += segment.text;
    }
    return joined;
}

bool QVBidi::hasRightToLeft(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        // Right-to-left scripts lie above U+0590: one-byte characters are passed over.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t valid = utf8validlength(text.data() + i, text.size() - i);
        if (valid == 0) {
            ++i;
            continue;
        }
        unicode_t cp = 0;
        codepoint_read(text.data() + i, valid, &cp);
        if (isStrongRightToLeft(fribidi_get_bidi_type(cp))) {
            return true;
        }
        i += valid;
    }
    return false;
}

bool QVBidi::isRightToLeftCharacter(char32_t code)
{
    return isStrongRightToLeft(fribidi_get_bidi_type(code));
}

bool QVBidi::isLeftToRightCharacter(char32_t code)
{
    return fribidi_get_bidi_type(code) == FRIBIDI_TYPE_LTR;
}

bool QVBidi::hasRightToLeft(const std::vector<std::string_view>& pieces)
{
    for (const std::string_view text : pieces) {
        if (hasRightToLeft(text)) {
            return true;
        }
    }
    return false;
}

bool QVBidi::isRightToLeftLine(const std::vector<std::string_view>& pieces)
{
    if (!hasRightToLeft(pieces)) {
        return false;
    }
    const StrongCharacters strong = strongCharactersOf(pieces);
    if (strong.leftEdgeRightToLeft && strong.rightEdgeRightToLeft) {
        return true;
    }
    if (!strong.leftEdgeRightToLeft && !strong.rightEdgeRightToLeft) {
        return false;
    }
    return strong.rightToLeft >= strong.leftToRight;
}

QVBidi::Line QVBidi::logicalLine(const std::vector<std::string_view>& pieces, bool rightToLeftBase)
{
    if (!rightToLeftBase && !hasRightToLeft(pieces)) {
        return unchanged(pieces, false);
    }
    const std::vector<Character> characters = charactersOf(pieces);
    if (characters.empty() ||
        characters.size() > static_cast<size_t>(std::numeric_limits<FriBidiStrIndex>::max())) {
        return unchanged(pieces, rightToLeftBase);
    }
    const auto n = static_cast<FriBidiStrIndex>(characters.size());
    std::vector<FriBidiChar> codes(characters.size());
    for (size_t i = 0; i < characters.size(); ++i) {
        codes[i] = characters[i].code;
    }
    std::vector<FriBidiCharType> types(characters.size());
    std::vector<FriBidiBracketType> brackets(characters.size());
    std::vector<FriBidiLevel> levels(characters.size());
    fribidi_get_bidi_types(codes.data(), n, types.data());
    fribidi_get_bracket_types(codes.data(), n, types.data(), brackets.data());
    FriBidiParType base = rightToLeftBase ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base,
                                            levels.data()) == 0) {
        return unchanged(pieces, rightToLeftBase);
    }
    // The visual line read as if it were logical and laid out once more gives the logical
    // line: map[k] is the character that comes k-th. No flag: marks are reversed with their
    // letters, so a mark drawn before its letter follows it again.
    std::vector<FriBidiStrIndex> map(characters.size());
    std::iota(map.begin(), map.end(), 0);
    if (fribidi_reorder_line(0, types.data(), n, 0, base, levels.data(), codes.data(),
                             map.data()) == 0) {
        return unchanged(pieces, rightToLeftBase);
    }

    Line line;
    line.rightToLeft = rightToLeftBase;
    for (const FriBidiStrIndex index : map) {
        const Character& c = characters[static_cast<size_t>(index)];
        const bool odd = (levels[static_cast<size_t>(index)] & 1) != 0;
        if (line.segments.empty() || line.segments.back().piece != c.piece ||
            line.segments.back().rightToLeft != odd) {
            line.segments.push_back({c.piece, std::string(), odd});
        }
        line.segments.back().text.append(pieces[c.piece].substr(c.start, c.length));
    }
    return line;
}

QVBidi::Line QVBidi::logicalLine(const std::vector<std::string_view>& pieces)
{
    return logicalLine(pieces, isRightToLeftLine(pieces));
}

std::string QVBidi::logicalText(std::string_view visual)
{
    return logicalLine({visual}).text();
}
