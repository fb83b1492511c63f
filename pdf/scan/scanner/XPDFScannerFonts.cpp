// The font callback: each font a page selects gets a cleaned name and, once, an installed-font
// name with updated style flags, for the page parsers to read from the font object. No event
// is raised.
#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/GString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/scanner/XPDFScanner.h"

namespace {

// Bits of the font flags word that the replacement rules read and may change.
constexpr unsigned int kFixedWidthBit = 1u << 0;
constexpr unsigned int kSerifBit = 1u << 1;
constexpr unsigned int kItalicBit = 1u << 6;
constexpr unsigned int kAllCapBit = 1u << 10;
constexpr unsigned int kBoldBit = 1u << 18;

// Language ids of the font's text that have localized font names.
constexpr int kLanguageChineseSimplified = 14;
constexpr int kLanguageChineseTraditional = 15;
constexpr int kLanguageKorean = 16;
constexpr int kLanguageJapanese = 17;

std::string bytesOf(QVString* s)
{
    const char* chars = s ? s->UTF8String() : nullptr;
    return chars ? std::string(chars) : std::string();
}

std::string withoutSubsetPrefix(const std::string& name)
{
    const size_t plus = name.find('+');
    return plus == std::string::npos ? name : name.substr(plus + 1);
}

// The numeric suffix goes ("Arial-12" is Arial), asterisks go and hyphens become blanks.
std::string withoutDecorations(std::string name)
{
    const size_t dash = name.rfind('-');
    if (dash != std::string::npos && dash + 1 < name.size() &&
        name.find_first_not_of("0123456789", dash + 1) == std::string::npos) {
        name.erase(dash);
    }
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '*') {
            continue;
        }
        out.push_back(c == '-' ? ' ' : c);
    }
    return out;
}

// An autoreleased string of the bytes, or null for none.
QVString* stringOf(const std::string& bytes)
{
    return bytes.empty() ? nullptr : _QVStringFromChar(bytes.c_str());
}

} // namespace

void XPDFScanner::xpdf_callBack_didScanFont(GfxState* state, GfxFont* font, float fontSize)
{
    (void)state;
    (void)fontSize;
    if (!font) {
        return;
    }
    const bool logging = QVLogIsEnabled();
    GString* tag = font->getTag();
    if (font->getNameReplace()) {
        if (logging) {
            QVLog("该字体已经处理过一次: %s", tag ? tag->getCString() : "");
        }
        return;
    }
    if (logging) {
        QVLog("XPDFScanner::xpdf_callBack_didScanFont(%s, %s)", tag ? tag->getCString() : "",
              font->getName() ? font->getName()->getCString() : "unkonw");
    }

    GString* embedded = font->getEmbeddedFontName();
    if (!font->getName()) {
        font->setName(embedded ? new GString(embedded) : new GString("Null"));
    } else if (embedded && embedded->getLength() >= 2) {
        font->setName(new GString(embedded));
    }

    // Every string made here goes with this pool before the callback returns.
    QVAutoReleasePoolScope pool;
    const std::string fontName = bytesOf(QVStringFromGString(font->getName()));
    const std::string embeddedName = bytesOf(QVStringFromGString(embedded));

    std::string cleanedFont;
    QVString* plainPdfName = nullptr;
    if (!fontName.empty()) {
        const std::string plain = withoutSubsetPrefix(fontName);
        plainPdfName = _QVStringFromChar(plain.c_str());
        cleanedFont = withoutDecorations(plain);
    }
    const std::string cleanedEmbedded = embeddedName.empty()
                                            ? std::string()
                                            : withoutDecorations(withoutSubsetPrefix(embeddedName));
    if (logging) {
        QVLog("pdfFontName:%s", fontName.c_str());
    }

    std::string chosen = !cleanedEmbedded.empty() ? cleanedEmbedded : cleanedFont;
    if (!chosen.empty()) {
        font->setName(new GString(chosen.c_str(), static_cast<int>(chosen.size())));
    }
    if (logging) {
        QVLog("strFontName:%s", chosen.c_str());
    }

    if (logging) {
        QVLog("=============== 1. FontBook.plist ==============");
    }
    if (chosen.size() >= 2) {
        QVString* standard = QVPDFFontUtilities::FontBook_FindStandardNameByFontName(
            _QVStringFromChar(chosen.c_str()));
        if (standard) {
            std::string answer = bytesOf(standard);
            standard->release();
            if (answer == "Courier") {
                answer = "Courier New";
            }
            if (logging) {
                QVLog("strFontNameStandard:%s", answer.c_str());
            }
            if (!answer.empty()) {
                font->setName(new GString(answer.c_str(), static_cast<int>(answer.size())));
                font->setNameReplace(new GString(answer.c_str(), static_cast<int>(answer.size())));
                chosen = answer;
            }
        }
    }

    if (logging) {
        QVLog("=============== 2. FontBook_Replace.plist ==============");
    }
    const unsigned int flags = font->getFlags();
    bool isBold = (flags & kBoldBit) != 0;
    bool isItalic = (flags & kItalicBit) != 0;
    bool isFixedWidth = (flags & kFixedWidthBit) != 0;
    bool isSerif = (flags & kSerifBit) != 0;
    bool isAllCap = (flags & kAllCapBit) != 0;
    bool usedStyleRule = false;
    QVString* chosenString = stringOf(chosen);
    QVString* found = QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
        chosenString, chosenString, &isBold, &isItalic, &isFixedWidth, &isSerif, &isAllCap,
        plainPdfName, stringOf(cleanedEmbedded), &usedStyleRule);
    std::string result;
    const bool haveResult = found != nullptr;
    if (found) {
        result = bytesOf(found);
        found->release();
    }

    if (usedStyleRule && haveResult) {
        QVString* localized = nullptr;
        QVString* resultString = _QVStringFromChar(result.c_str());
        switch (font->getFontLanguage()) {
        case kLanguageChineseSimplified:
            localized =
                QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(resultString, true);
            break;
        case kLanguageChineseTraditional:
            localized =
                QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseTraditional(resultString, true);
            break;
        case kLanguageKorean:
            localized = QVPDFFontUtilities::GetLocalizedFontNameDict_Korean(resultString, true);
            break;
        case kLanguageJapanese:
            localized = QVPDFFontUtilities::GetLocalizedFontNameDict_Japanese(resultString, true);
            break;
        default:
            break;
        }
        const std::string localizedName = bytesOf(localized);
        if (!localizedName.empty()) {
            result = localizedName;
        }
    }

    unsigned int newFlags =
        flags & ~(kBoldBit | kItalicBit | kFixedWidthBit | kSerifBit | kAllCapBit);
    newFlags |= (isBold ? kBoldBit : 0) | (isItalic ? kItalicBit : 0) |
                (isFixedWidth ? kFixedWidthBit : 0) | (isSerif ? kSerifBit : 0) |
                (isAllCap ? kAllCapBit : 0);
    font->setFlags(newFlags);

    if (haveResult) {
        if (logging) {
            QVLog("replaceName: %s", result.c_str());
        }
        font->setNameReplace(new GString(result.c_str(), static_cast<int>(result.size())));
    } else if (logging) {
        QVLog("replaceName: 为空!");
    }
}
