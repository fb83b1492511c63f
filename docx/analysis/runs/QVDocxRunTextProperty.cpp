// The text run's property standardisation: size to the nearest half point, widths measured in
// the installed font or its replacement, symbol fonts' characters in Unicode, and the
// symbol-font test.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "converter/base/parsers/QVSymbolCharacters.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/text/QVCharString.h"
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

namespace {

std::string fieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

bool namesSymbolFont(const std::string& name)
{
    for (const char* word : kSymbolFontWords) {
        if (name.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Family names of fonts that hold symbols in place of text, as the runs name them.
bool isSymbolFamily(const std::string& name)
{
    return namesSymbolFont(name) || name == "D050000L" || name == "Standard Symbols PS" ||
           name == "Standard Symbols L";
}

void setFontSlots(QVDocx_RPr& rPr, const char* face)
{
    for (char* slot : {rPr.fontName, rPr.fontNameHAnsi, rPr.fontNameCS, rPr.fontNameEastAsia}) {
        qv_utf8_copy(slot, kQVDocxFontNameSize, face);
    }
}

// The codes a symbol font maps its characters to, as the Unicode characters they are, in a face
// that draws them; Unicode text in a symbol font, in such a face.
void writeSymbolCharactersAsUnicode(QVDocxRunText* run)
{
    const char* chars = QVString::CharsOf(run->Text);
    if (chars == nullptr || *chars == '\0') {
        return;
    }
    const std::string family = fieldText(run->rProperty.fontName, sizeof run->rProperty.fontName);
    std::string text(chars, static_cast<size_t>(run->Text->byteLength()));
    if (!QVSymbolCharactersPresent(text)) {
        // Unicode text in a symbol font, which draws only its own codes: a face with the text.
        if (isSymbolFamily(family)) {
            setFontSlots(run->rProperty, QVSymbolFaceFor(text));
        }
        return;
    }
    const std::string scanned =
        fieldText(run->rProperty.fontNameGeneral, sizeof run->rProperty.fontNameGeneral);
    const QVSymbolSet set = QVSymbolSetOfFont(scanned.c_str());
    const char* face = nullptr;
    // Piece by piece, so that each piece's end follows its characters' new lengths.
    std::string replaced;
    size_t start = 0;
    for (QVDocxRunText::Piece& piece : run->pieces) {
        const size_t end = std::min(piece.textEnd, text.size());
        std::string part = text.substr(start, end - start);
        const char* partFace = nullptr;
        if (QVSymbolCharactersReplace(set, &part, &partFace) &&
            (face == nullptr || partFace == kQVSymbolPictureFace)) {
            face = partFace;
        }
        replaced += part;
        piece.textEnd = replaced.size();
        start = end;
    }
    std::string rest = text.substr(std::min(start, text.size()));
    const char* restFace = nullptr;
    if (QVSymbolCharactersReplace(set, &rest, &restFace) &&
        (face == nullptr || restFace == kQVSymbolPictureFace)) {
        face = restFace;
    }
    replaced += rest;
    if (face == nullptr) {
        return;
    }
    QVString* unicode = new QVString(static_cast<long>(replaced.size()), replaced.c_str());
    run->setRunText(unicode);
    unicode->release();
    setFontSlots(run->rProperty, face);
}

} // namespace

bool QVDocxRunText::isSymbolFontName()
{
    // The name as scanned tells when the slots name a face that draws the symbols as text.
    return namesSymbolFont(fieldText(rProperty.fontName, sizeof rProperty.fontName)) ||
           namesSymbolFont(fieldText(rProperty.fontNameGeneral, sizeof rProperty.fontNameGeneral));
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

namespace {

bool isInstalledFont(QVDocxRunText::InstalledFontAnswers* answers, const char* chars, size_t length,
                     bool fullMatch)
{
    if (answers) {
        return answers->isInstalled(chars, length, fullMatch);
    }
    QVString name(static_cast<long>(length), chars);
    return QVPDFFontUtilities::SystemFont_IsFontNameExist(&name, fullMatch);
}

// A null text measures one blank.
float widthInFont(QVDocxRunText::InstalledFontAnswers* answers, const char* chars, size_t length,
                  float fontSize, bool bold, QVString* text)
{
    const char* textChars = text != nullptr ? QVString::CharsOf(text) : " ";
    if (answers) {
        return answers->widthOf(chars, length, fontSize, bold, textChars);
    }
    QVString font(static_cast<long>(length), chars);
    QVString measured(static_cast<long>(textChars != nullptr ? std::strlen(textChars) : 0),
                      textChars != nullptr ? textChars : "");
    return QVPDFFontUtilities::SystemFont_GetFontWidthForString(&font, fontSize, bold, &measured);
}

// Which font the standardisation measures in.
enum class MeasuredIn { Font, Replacement, Nothing };

MeasuredIn measuredIn(const QVDocx_RPr& rPr, QVDocxRunText::InstalledFontAnswers* answers)
{
    if (isInstalledFont(answers, rPr.fontName, strnlen(rPr.fontName, sizeof rPr.fontName), true)) {
        return MeasuredIn::Font;
    }
    const char* replacement = rPr.replacementFontNames[0];
    if (isInstalledFont(answers, replacement,
                        strnlen(replacement, sizeof rPr.replacementFontNames[0]), false)) {
        return MeasuredIn::Replacement;
    }
    return MeasuredIn::Nothing;
}

// The text's width at the standard size in the font chosen, or 0 when it did not measure (or,
// in the replacement, measured as a wrong font would).
float measuredWidth(const QVDocx_RPr& rPr, MeasuredIn in, float standardSize, QVString* text,
                    QVDocxRunText::InstalledFontAnswers* answers)
{
    if (in == MeasuredIn::Font) {
        const float width =
            widthInFont(answers, rPr.fontName, strnlen(rPr.fontName, sizeof rPr.fontName),
                        standardSize, rPr.bold, text);
        return width > 0.0f ? width : 0.0f;
    }
    if (in == MeasuredIn::Nothing) {
        return 0.0f;
    }
    const char* replacement = rPr.replacementFontNames[0];
    const size_t length = strnlen(replacement, sizeof rPr.replacementFontNames[0]);
    const float estimate = standardSize * static_cast<float>(text->length());
    float width = widthInFont(answers, replacement, length, standardSize, rPr.bold, text);
    if (width < kSmallestMeasuredWidth) {
        width = widthInFont(answers, replacement, length, standardSize, false, text);
    }
    if (width < kSmallestMeasuredWidth) {
        width = 0.0f;
    }
    return !(width > kLargestWidthPerCharacter * estimate) && width > 0.0f ? width : 0.0f;
}

// The size to the nearest half point, and the factor from the size to it (1 for a size of 0 or
// one that is not a number: such a size and its widths stay).
float standardSizeOf(float size, float* factor)
{
    const bool scalable = std::isfinite(size) && size != 0.0f;
    *factor = scalable ? halfPoint(size) / size : 1.0f;
    return scalable ? halfPoint(size) : size;
}

} // namespace

void QVDocxRunText::measurePieces(InstalledFontAnswers* answers)
{
    writeSymbolCharactersAsUnicode(this);
    if (pieces.empty()) {
        return;
    }
    float factor = 1.0f;
    const float standardSize = standardSizeOf(rProperty.fontSize, &factor);
    const MeasuredIn in = measuredIn(rProperty, answers);
    const char* chars = QVString::CharsOf(Text);
    size_t start = 0;
    for (Piece& piece : pieces) {
        const size_t end = std::min<size_t>(piece.textEnd, Text->byteLength());
        QVString* text = new QVString(static_cast<long>(end - start), chars + start);
        if (rProperty.upperCase) {
            QVString* upper = text->uppercaseString();
            text->release();
            text = new QVString(upper);
        }
        const float width = measuredWidth(rProperty, in, standardSize, text, answers);
        text->release();
        piece.width = width > 0.0f ? width : factor * piece.width;
        start = end;
    }
}

void QVDocxRunText::optimizePropertyAtStart(bool, InstalledFontAnswers* answers)
{
    writeSymbolCharactersAsUnicode(this);
    const float startWidth = textWidth;
    initialSpaceWidth = spaceWidth;

    float factor = 1.0f;
    const float standardSize = standardSizeOf(rProperty.fontSize, &factor);
    const float standardWidth = factor * textWidth;
    float spacing = (textWidth - standardWidth) + insideSpacing;
    float standardSpace = factor * spaceWidth;
    textWidth = standardWidth;

    if (rProperty.upperCase) {
        QVString* upper = Text->uppercaseString();
        setRunText(upper);
    }

    const MeasuredIn in = measuredIn(rProperty, answers);
    const float width = measuredWidth(rProperty, in, standardSize, Text, answers);
    if (width > 0.0f) {
        textWidth = width;
        spacing = startWidth - width + insideSpacing;
    }
    if (in == MeasuredIn::Font) {
        const float space = widthInFont(answers, rProperty.fontName,
                                        strnlen(rProperty.fontName, sizeof rProperty.fontName),
                                        standardSize, rProperty.bold, nullptr);
        if (space > 0.0f) {
            standardSpace = space;
        }
    } else if (in == MeasuredIn::Replacement) {
        // Measured in the replacement installed here; the run still names its own family,
        // which the reader's machine resolves (or substitutes within its class).
        const std::string replacement(
            rProperty.replacementFontNames[0],
            strnlen(rProperty.replacementFontNames[0], sizeof rProperty.replacementFontNames[0]));
        const float space = widthInFont(answers, replacement.c_str(), replacement.size(),
                                        standardSize, rProperty.bold, nullptr);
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
