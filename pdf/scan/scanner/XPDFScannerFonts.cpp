// The font callback: each font a page selects gets a cleaned name and, once, an installed-font
// name with updated style flags, for the page parsers to read from the font object. No event
// is raised.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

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

// What the callback makes of a font: its final name, the replacement name before it is
// localized, and the style flags. The rules read only the font's name, its embedded font's
// name and its flags (and the installed fonts), so a font met again, as every page meets the
// fonts of the document, takes the answer kept for them.
struct FontAnswer {
    std::string name;
    // The font book's standard name, set as the replacement name before the rules ran.
    bool hasStandard = false;
    std::string standard;
    bool haveResult = false;
    std::string result;
    bool usedStyleRule = false;
    unsigned int flags = 0;
};

// Answers kept per thread (page workers never share them), for one installed-font catalog.
struct FontAnswers {
    uint64_t generation = 0;
    std::unordered_map<std::string, FontAnswer> answers;
};
// A document drawing with more fonts than this starts the list again.
constexpr size_t kMaxKeptFontAnswers = 1024;
thread_local FontAnswers tFontAnswers;

std::string bytesOfGString(GString* s)
{
    return s ? std::string(s->getCString(), static_cast<size_t>(s->getLength())) : std::string();
}

// The inputs of the rules, each told apart from an absent one.
std::string answerKey(GString* name, GString* embedded, unsigned int flags)
{
    std::string key;
    for (GString* part : {name, embedded}) {
        if (part) {
            key += std::to_string(part->getLength()) + ":" + bytesOfGString(part);
        } else {
            key += "-";
        }
    }
    return key + "/" + std::to_string(flags);
}

FontAnswer answerFor(GString* pdfName, GString* embedded, unsigned int flags, bool logging)
{
    FontAnswer answer;
    // The embedded font's name stands for the font when it says anything.
    std::unique_ptr<GString> current;
    if (!pdfName) {
        current.reset(embedded ? new GString(embedded) : new GString("Null"));
    } else if (embedded && embedded->getLength() >= 2) {
        current.reset(new GString(embedded));
    } else {
        current.reset(new GString(pdfName));
    }
    answer.name = bytesOfGString(current.get());

    // Every string made here goes with this pool before the answer is returned.
    QVAutoReleasePoolScope pool;
    const std::string fontName = bytesOf(QVStringFromGString(current.get()));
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
        answer.name = chosen;
    }
    if (logging) {
        QVLog("strFontName:%s", chosen.c_str());
        QVLog("=============== 1. FontBook.plist ==============");
    }
    if (chosen.size() >= 2) {
        QVString* standard = QVPDFFontUtilities::FontBook_FindStandardNameByFontName(
            _QVStringFromChar(chosen.c_str()));
        if (standard) {
            std::string found = bytesOf(standard);
            standard->release();
            if (found == "Courier") {
                found = "Courier New";
            }
            if (logging) {
                QVLog("strFontNameStandard:%s", found.c_str());
            }
            if (!found.empty()) {
                answer.name = found;
                answer.hasStandard = true;
                answer.standard = found;
                chosen = found;
            }
        }
    }

    if (logging) {
        QVLog("=============== 2. FontBook_Replace.plist ==============");
    }
    bool isBold = (flags & kBoldBit) != 0;
    bool isItalic = (flags & kItalicBit) != 0;
    bool isFixedWidth = (flags & kFixedWidthBit) != 0;
    bool isSerif = (flags & kSerifBit) != 0;
    bool isAllCap = (flags & kAllCapBit) != 0;
    QVString* chosenString = stringOf(chosen);
    QVString* found = QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
        chosenString, chosenString, &isBold, &isItalic, &isFixedWidth, &isSerif, &isAllCap,
        plainPdfName, stringOf(cleanedEmbedded), &answer.usedStyleRule);
    if (found) {
        answer.haveResult = true;
        answer.result = bytesOf(found);
        found->release();
    }
    answer.flags = flags & ~(kBoldBit | kItalicBit | kFixedWidthBit | kSerifBit | kAllCapBit);
    answer.flags |= (isBold ? kBoldBit : 0) | (isItalic ? kItalicBit : 0) |
                    (isFixedWidth ? kFixedWidthBit : 0) | (isSerif ? kSerifBit : 0) |
                    (isAllCap ? kAllCapBit : 0);
    return answer;
}

GString* newGString(const std::string& bytes)
{
    return new GString(bytes.c_str(), static_cast<int>(bytes.size()));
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
    const unsigned int flags = font->getFlags();
    FontAnswer answer;
    if (logging) {
        // Worked out again, so that the log tells every step.
        answer = answerFor(font->getName(), embedded, flags, true);
    } else {
        FontAnswers& kept = tFontAnswers;
        const uint64_t generation = QVPDFFontUtilities::SystemFont_CatalogGeneration();
        if (kept.generation != generation || kept.answers.size() >= kMaxKeptFontAnswers) {
            kept.answers.clear();
            kept.generation = generation;
        }
        std::string key = answerKey(font->getName(), embedded, flags);
        const auto found = kept.answers.find(key);
        if (found != kept.answers.end()) {
            answer = found->second;
        } else {
            answer = answerFor(font->getName(), embedded, flags, false);
            kept.answers.emplace(std::move(key), answer);
        }
    }

    font->setName(newGString(answer.name));
    if (answer.hasStandard) {
        font->setNameReplace(newGString(answer.standard));
    }
    std::string result = answer.result;
    if (answer.usedStyleRule && answer.haveResult) {
        QVAutoReleasePoolScope pool;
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
    font->setFlags(answer.flags);

    if (answer.haveResult) {
        if (logging) {
            QVLog("replaceName: %s", result.c_str());
        }
        font->setNameReplace(newGString(result));
    } else if (logging) {
        QVLog("replaceName: 为空!");
    }
}
