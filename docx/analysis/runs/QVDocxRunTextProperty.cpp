// The text run's property standardisation: size to the nearest half point, widths measured in
// the installed font or its replacement, and the symbol-font test.
#include <cmath>
#include <cstring>
#include <string>

#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"

namespace {

// Names of fonts whose characters are pictures, not letters.
constexpr const char* kSymbolFontWords[] = {"Symbol", "Wingdings", "Webdings", "Dingbats",
                                            "Marlett"};

// A replacement measure wider than this many sizes per character is a wrong font, not a width.
constexpr float kLargestWidthPerCharacter = 2.0f;
// Widths below this did not measure (a missing glyph, a bold face that is not there).
constexpr float kSmallestMeasuredWidth = 0.1f;

// Nearest half point, halves away from zero.
float halfPoint(float size)
{
    const float twice = 2.0f * size;
    return std::trunc(twice + std::copysign(0.49999997f, twice)) * 0.5f;
}

} // namespace

bool QVDocxRunText::isSymbolFontName()
{
    const size_t length = strnlen(rProperty.fontName, sizeof rProperty.fontName);
    const std::string name(rProperty.fontName, length);
    for (const char* word : kSymbolFontWords) {
        if (name.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool QVDocxRunText::InstalledFontAnswers::isInstalled(const char* name, size_t length,
                                                      bool fullMatch)
{
    std::unordered_map<std::string, bool>& known = answers_[fullMatch ? 1 : 0];
    std::string key(name ? name : "", name ? length : 0);
    const auto found = known.find(key);
    if (found != known.end()) {
        return found->second;
    }
    QVString text(static_cast<long>(key.size()), key.c_str());
    const bool installed = QVPDFFontUtilities::SystemFont_IsFontNameExist(&text, fullMatch);
    known.emplace(std::move(key), installed);
    return installed;
}

float QVDocxRunText::InstalledFontAnswers::widthOf(const char* font, size_t fontLength, float size,
                                                   bool bold, const char* text)
{
    // One buffer for every question: most are answered without allocating.
    key_.assign(font != nullptr ? font : "", font != nullptr ? fontLength : 0);
    key_ += '\0';
    key_ += bold ? '1' : '0';
    key_.append(reinterpret_cast<const char*>(&size), sizeof size);
    key_ += text != nullptr ? text : "";
    const auto found = widths_.find(key_);
    if (found != widths_.end()) {
        return found->second;
    }
    // The strings the service reads are made only for a text not measured before.
    QVString fontString(static_cast<long>(font != nullptr ? fontLength : 0), font ? font : "");
    QVString textString(static_cast<long>(text != nullptr ? std::strlen(text) : 0),
                        text != nullptr ? text : "");
    const float width =
        QVPDFFontUtilities::SystemFont_GetFontWidthForString(&fontString, size, bold, &textString);
    widths_.emplace(key_, width);
    return width;
}

void QVDocxRunText::optimizePropertyAtStart(bool, InstalledFontAnswers* answers)
{
    const float startWidth = textWidth;
    initialSpaceWidth = spaceWidth;

    const float size = rProperty.fontSize;
    // A size of 0 or one that is not a number has no factor: size and widths stay.
    const bool scalable = std::isfinite(size) && size != 0.0f;
    const float standardSize = scalable ? halfPoint(size) : size;
    const float factor = scalable ? standardSize / size : 1.0f;
    const float standardWidth = factor * textWidth;
    float spacing = (textWidth - standardWidth) + insideSpacing;
    float standardSpace = factor * spaceWidth;
    textWidth = standardWidth;

    if (rProperty.upperCase) {
        QVString* upper = Text->uppercaseString();
        setRunText(upper);
    }

    // The names are made into strings only for a font that is installed: most runs of a page
    // ask about the same few names, answered without them.
    const char* fontChars = rProperty.fontName;
    const size_t fontLength = strnlen(fontChars, sizeof rProperty.fontName);
    const char* replacementChars = rProperty.replacementFontNames[0];
    const size_t replacementLength =
        strnlen(replacementChars, sizeof rProperty.replacementFontNames[0]);
    const auto installed = [answers](const char* chars, size_t length, bool fullMatch) {
        if (answers) {
            return answers->isInstalled(chars, length, fullMatch);
        }
        QVString name(static_cast<long>(length), chars);
        return QVPDFFontUtilities::SystemFont_IsFontNameExist(&name, fullMatch);
    };
    // A null text measures one blank.
    const auto widthOf = [answers](const char* chars, size_t length, float fontSize, bool bold,
                                   QVString* text) {
        const char* textChars = text != nullptr ? QVString::CharsOf(text) : " ";
        if (answers) {
            return answers->widthOf(chars, length, fontSize, bold, textChars);
        }
        QVString font(static_cast<long>(length), chars);
        QVString measured(static_cast<long>(textChars != nullptr ? std::strlen(textChars) : 0),
                          textChars != nullptr ? textChars : "");
        return QVPDFFontUtilities::SystemFont_GetFontWidthForString(&font, fontSize, bold,
                                                                    &measured);
    };
    if (installed(fontChars, fontLength, true)) {
        const float width = widthOf(fontChars, fontLength, standardSize, rProperty.bold, Text);
        if (width > 0.0f) {
            textWidth = width;
            spacing = startWidth - width + insideSpacing;
        }
        const float space = widthOf(fontChars, fontLength, standardSize, rProperty.bold, nullptr);
        if (space > 0.0f) {
            standardSpace = space;
        }
    } else if (installed(replacementChars, replacementLength, false)) {
        // Copied before the slots take the replacement names.
        const std::string replacement(replacementChars, replacementLength);
        const float estimate = standardSize * static_cast<float>(Text->length());
        float width =
            widthOf(replacement.c_str(), replacement.size(), standardSize, rProperty.bold, Text);
        if (width < kSmallestMeasuredWidth) {
            width = widthOf(replacement.c_str(), replacement.size(), standardSize, false, Text);
        }
        if (width < kSmallestMeasuredWidth) {
            width = 0.0f;
        }
        if (!(width > kLargestWidthPerCharacter * estimate) && width > 0.0f) {
            textWidth = width;
            spacing = startWidth - width + insideSpacing;
        }
        char* slots[] = {rProperty.fontName, rProperty.fontNameHAnsi, rProperty.fontNameCS,
                         rProperty.fontNameEastAsia};
        for (int i = 0; i < 4; ++i) {
            QVDocxCopyField(slots[i], kQVDocxFontNameSize, rProperty.replacementFontNames[i],
                            kQVDocxFontNameSize);
        }
        const float space =
            widthOf(replacement.c_str(), replacement.size(), standardSize, rProperty.bold, nullptr);
        if (space > 0.0f) {
            standardSpace = space;
        }
    }

    spaceWidth = standardSpace;
    insideSpacing = spacing;
    rProperty.fontSize = standardSize;
    rProperty.characterSpacing = spacing;
    if (initialSpaceWidth < 0.1f) {
        initialSpaceWidth = spaceWidth;
    }
}
