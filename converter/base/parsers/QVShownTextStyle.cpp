/*
 * Turns one shown string into the style record an office run is written from. The work is split by
 * cost: what depends on the font's names is worked out once and kept until the names, flags or
 * installed-font catalog change, while size, slant, capitals and colour are computed afresh for
 * each string. Both halves write into one style record owned by the styler, so the name step has
 * to run before the bold and italic tests that read its results.
 */
#include "converter/base/parsers/QVShownTextStyle.h"

#include <algorithm>
#include <cmath>

#include "converter/base/parsers/QVShownTextJoiner.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/objects/GfxFont.h"

namespace {

// Upright glyphs stand at a right angle to their baseline; a shear further from it than this
// (degrees) is a slant, not the rounding of a turned matrix.
constexpr float kUprightShearLow = 88.0f;
constexpr float kUprightShearHigh = 92.0f;
// An upright square em keeps the matrix's across and down sums equal; a slant or a distortion
// beyond a tenth either way reads as italic.
constexpr float kUprightRatioLow = 0.9f;
constexpr float kUprightRatioHigh = 1.1f;
// The 16.16 value of a full colour component.
constexpr long long kFullComponent = 65536;

float runSize(float shown, QVShownTextSizeRule rule)
{
    switch (rule) {
    case QVShownTextSizeRule::AtLeastMinimum:
        // A size that is not a number fails the comparison and becomes the minimum; positive
        // infinity passes it.
        return shown >= kQVShownTextMinFontSize ? shown : kQVShownTextMinFontSize;
    case QVShownTextSizeRule::FiniteAtLeastMinimum:
        return std::isfinite(shown) && shown >= kQVShownTextMinFontSize ? shown
                                                                        : kQVShownTextMinFontSize;
    case QVShownTextSizeRule::FiniteAtLeastMinimumHundredths:
        // Rounding comes before the minimum: 11.996 and 12.004 both give 12, and 2.996 gives 3.
        return std::isfinite(shown)
                   ? std::max(std::round(shown * 100.0f) / 100.0f, kQVShownTextMinFontSize)
                   : kQVShownTextMinFontSize;
    }
    // Reached only when the rule holds none of the enumerators.
    return kQVShownTextMinFontSize;
}

bool isSlanted(QVShownTextItalicRule rule, QVTransform t, float fontSize, float rotation)
{
    if (rule == QVShownTextItalicRule::ShearBand) {
        const float shear = QVPDFTransformGetShear(t, fontSize, rotation);
        // Negating the in-band test makes a shear that is not a number count as slanted.
        return !(shear >= kUprightShearLow && shear <= kUprightShearHigh);
    }
    const float across = t.a + t.c;
    const float down = t.b + t.d;
    // Avoids dividing by zero; a matrix whose two sums are both zero counts as upright.
    if (down == 0.0f) {
        return across != 0.0f;
    }
    // The absolute value keeps a mirrored matrix upright: (12, 0, 0, -12) gives -1, then 1. With c
    // = 4 in (12, 0, 4, 12) the ratio is 16 / 12 = 1.33, a slant.
    const float ratio = std::fabs(across / down);
    return ratio < kUprightRatioLow || ratio > kUprightRatioHigh;
}

// The name as the rules see it.
std::string usableName(const std::string& name, bool utf8Only)
{
    if (!utf8Only) {
        return name;
    }
    // Going through c_str() cuts the name at its first NUL, so the bytes tested are the bytes
    // kept.
    return QVStringIsUTF8Chars(name.c_str()) ? std::string(name.c_str()) : std::string();
}

} // namespace

int QVShownTextColorByte(int component)
{
    const long long clamped = std::clamp<long long>(component, 0, kFullComponent);
    // Adding half of 65536 before the shift rounds to nearest: 32768 gives 128, and 65536 gives
    // 255.
    return static_cast<int>((clamped * 255 + kFullComponent / 2) >> 16);
}

int QVShownTextAlphaByte(double opacity)
{
    // Written as a negation so that a value that is not a number also becomes 0.
    if (!(opacity > 0.0)) {
        opacity = 0.0;
    }
    return static_cast<int>(std::min(opacity, 1.0) * 255.0);
}

QVShownTextStyler::~QVShownTextStyler()
{
    QVReleaseAndClear(style_.fontName);
    QVReleaseAndClear(style_.replacementName);
    QVReleaseAndClear(style_.faceName);
}

void QVShownTextStyler::learnNames(const QVShownText& text)
{
    // The installed fonts are those of the catalog at the time of asking.
    const uint64_t catalog =
        rules_.checksInstalledFace ? QVPDFFontUtilities::SystemFont_CatalogGeneration() : 0;
    // The flag matters for a first string without a font: its empty names equal the initial cached
    // ones, and returning here would leave the style's names null.
    if (knowsNames_ && knownName_ == text.fontName && knownReplacement_ == text.fontNameReplace &&
        knownFlags_ == text.fontFlags && knownCatalog_ == catalog) {
        return;
    }
    const std::string own = usableName(text.fontName, rules_.utf8NamesOnly);
    const std::string replacement = usableName(text.fontNameReplace, rules_.utf8NamesOnly);
    const std::string chosen = !own.empty()           ? own
                               : !replacement.empty() ? replacement
                                                      : std::string(rules_.defaultFontName);
    QVString* chosenName = new QVString(-1, chosen.c_str());
    QVString* replacementName =
        new QVString(-1, !replacement.empty() ? replacement.c_str() : chosen.c_str());
    // Missing names go in as null, so the default name is never passed off as the font's.
    style_.family =
        QVPDFFontFamilyOf(own.empty() ? nullptr : own.c_str(),
                          replacement.empty() ? nullptr : replacement.c_str(), text.fontFlags);
    QVString* faceName = chosenName;
    if (rules_.facesAreFamilies) {
        faceName =
            new QVString(static_cast<long>(style_.family.name.size()), style_.family.name.c_str());
    } else {
        if (rules_.checksInstalledFace &&
            !QVPDFFontUtilities::SystemFont_IsFontNameExist(chosenName, true)) {
            faceName = replacementName;
        }
        // The face shares a string with one of the other two names, and each of the three fields
        // is released separately, so it needs a reference of its own.
        faceName->retain();
    }
    // The chosen name is the font's own whenever it has one.
    const bool looksUp = rules_.namesLookOfChosenName || !own.empty();
    namedBold_ = looksUp && QVPDFFontUtilities::isBoldFontName(chosenName);
    namedItalic_ = looksUp && QVPDFFontUtilities::isItalicFontName(chosenName);

    QVReleaseAndClear(style_.fontName);
    QVReleaseAndClear(style_.replacementName);
    QVReleaseAndClear(style_.faceName);
    style_.fontName = chosenName;
    style_.replacementName = replacementName;
    style_.faceName = faceName;
    knowsNames_ = true;
    // The names are kept as the string held them, before the UTF-8 filter, because the check at
    // the top compares unfiltered names.
    knownName_ = text.fontName;
    knownReplacement_ = text.fontNameReplace;
    knownFlags_ = text.fontFlags;
    knownCatalog_ = catalog;
}

const QVShownTextStyle& QVShownTextStyler::styleOf(const QVShownText& text,
                                                   QVTransform displayTransform, float rotation)
{
    learnNames(text);
    const float fontSize = static_cast<float>(text.fontSize);
    const float shown =
        QVPDFTransformGetFontSize(displayTransform, fontSize, text.fontAscent, text.fontDescent)
            .width;
    style_.fontSize = runSize(shown, rules_.size);
    // Only the name's verdict is cached; the rendering mode can change between strings of one
    // font.
    style_.bold =
        namedBold_ || (text.fontFlags & kFontFlagBold) != 0 || text.render == 2 || text.render == 6;
    style_.italic = namedItalic_ || (text.fontFlags & kFontFlagItalic) != 0 ||
                    isSlanted(rules_.italic, displayTransform, fontSize, rotation);
    style_.allCaps = (text.fontFlags & kFontFlagAllCap) != 0;
    const int alpha = QVShownTextAlphaByte(text.fillOpacity);
    // An opacity of 0.115 gives byte 29 and is faint; 0.12 gives 30 and keeps its colour and
    // alpha.
    style_.faint = alpha <= kQVShownTextFaintAlpha;
    if (style_.faint) {
        style_.red = style_.green = style_.blue = kQVShownTextFaintGrey;
        style_.alpha = 255;
    } else {
        style_.red = QVShownTextColorByte(text.fillRGB[0]);
        style_.green = QVShownTextColorByte(text.fillRGB[1]);
        style_.blue = QVShownTextColorByte(text.fillRGB[2]);
        style_.alpha = alpha;
    }
    return style_;
}
