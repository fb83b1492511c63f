#pragma once
// A form field's default appearance string (DA) split into tokens, with the positions of its
// font operator (Tf) and text matrix (Tm), so that a generated appearance can choose the font
// size and text origin and then write the string back.
#include <string>
#include <vector>

class GString;
class GfxFont;
class GfxFontDict;

class FieldDAString {
public:
    // da is not kept; null gives no tokens.
    explicit FieldDAString(GString* da);

    int getNumTokens() { return static_cast<int>(tokens.size()); }
    const std::string& getToken(int i) { return tokens[i]; }
    // Index of the font name token (the Tf operands start there), or -1.
    int getFontPos() { return tfPos; }
    // Index of the first of the six Tm operands, or -1.
    int getMatrixPos() { return tmPos; }

    // Makes the Tf font name "/ZaDb" (check marks are drawn in ZapfDingbats).
    void forceZapfDingbats();
    // The Tf font, looked up in fontDict (may be null), and its size into *fontSize. Reports a
    // bad, unknown or missing font; the answer is then null (and the size 0 without a Tf). The
    // font stays owned by fontDict.
    GfxFont* findFont(GfxFontDict* fontDict, double* fontSize);
    // Rewrites the Tf size operand, when there is one.
    void setFontSize(double size);
    // Writes the tokens, each followed by a space, with the text origin (x, y) in the Tm
    // operands; without a Tm, a "1 0 0 1 x y Tm" line follows. xText is written as it is.
    void writeWithOrigin(GString* out, const std::string& xText, double y);

    // A decimal number as PDF writes it (sign, digits, one point), read the same in every
    // locale; reading stops at the first byte that does not fit; non-finite values give 0.
    static double parseNumber(const std::string& s);
    // x with two decimals, the appearance writer's number format.
    static std::string formatNumber(double x);

private:
    std::vector<std::string> tokens;
    int tfPos;
    int tmPos;
    // The written tokens before and after the Tm origin (all of them without a Tm), valid
    // while joined is set.
    std::string before;
    std::string after;
    bool joined;
};
