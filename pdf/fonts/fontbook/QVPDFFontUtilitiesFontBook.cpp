/*
 * Finds a font name the system can use for a font named in a PDF. The main method tries the
 * installed fonts first, then the replacement table, and last a rule that picks a common family
 * from style flags, which it also refines from the base font name. The two table lookups share the
 * same guards against short, "null"-like names and empty tables, and can be called by themselves.
 * A returned string carries one reference that belongs to the caller; null means no name was
 * found.
 */
#include <string>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontBookTables.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilitiesInternal.h"

namespace {

// Gives the log calls something printable, because a null pointer for %s is undefined in
// printf-style formatting.
const char* charsOrNull(QVString* s)
{
    const char* chars = QVString::CharsOf(s);
    return chars ? chars : "(null)";
}

// A name whose lower case contains "null" stands for a missing name in the callers' logs and
// data; it is never looked up.
bool looksNull(const char* name)
{
    for (const char* p = name; *p; ++p) {
        // Setting bit 0x20 folds ASCII capitals onto small letters. The && chain keeps the
        // look-ahead inside the string: a terminator becomes 0x20, matches no letter and ends the
        // test before the next byte is read. The match may sit anywhere, so "(null)" and
        // "ABCNullDEF" are both caught.
        if ((p[0] | 0x20) == 'n' && (p[1] | 0x20) == 'u' && (p[2] | 0x20) == 'l' &&
            (p[3] | 0x20) == 'l') {
            return true;
        }
    }
    return false;
}

// Only raises flags and never clears one, so what the caller already knows from elsewhere wins
// over the name. The three pointers must not be null; FontBookReplace_FindReplaceNameByFont makes
// sure of that before calling.
void applyNameFlags(QVString* baseFontName, bool* isBold, bool* isItalic, bool* isAllCap)
{
    if (!*isAllCap && QVPDFFontUtilities::isAllCapFontName(baseFontName)) {
        *isAllCap = true;
    }
    if (!*isBold && QVPDFFontUtilities::isBoldFontName(baseFontName)) {
        *isBold = true;
    }
    if (!*isItalic && QVPDFFontUtilities::isItalicFontName(baseFontName)) {
        *isItalic = true;
    }
}

} // namespace

// Looks the name up in the font book and returns a new string with the standard name, or null when
// the name has fewer than two characters, contains "null", or has no match.
QVString* QVPDFFontUtilities::FontBook_FindStandardNameByFontName(QVString* name)
{
    const char* chars = QVString::CharsOf(name);
    if (!_qv_font_name_has_characters(chars, 2)) {
        QV_LOG("FontBook_FindStandardNameByFontName, Error, srcFontNameA is null");
        return nullptr;
    }
    QV_LOG("FontBook_FindStandardNameByFontName:%s", chars);
    if (looksNull(chars)) {
        QV_LOG("Error, srcFontNameA is null");
        return nullptr;
    }
    const QVPDFFontBookTables::StandardNameIndex book = QVPDFFontBookTables::FontBookIndex();
    if (book.empty()) {
        QV_LOG("Error, FontBook.plist is empty!");
        return nullptr;
    }
    std::string fullName;
    if (!QVPDFFontBookTables::FindStandardName(book, chars, &fullName)) {
        QV_LOG("FontBook没有找到标准名称: %s", chars);
        return nullptr;
    }
    QV_LOG("FontBook找到标准名称： %s => %s", chars, fullName.c_str());
    return new QVString(static_cast<long>(fullName.size()), fullName.c_str());
}

// Same guards as the standard-name lookup, but against the replacement families. The result is a
// new string even when the family text is empty, so a caller that needs a usable name has to check
// its length.
QVString* QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFontName(QVString* name)
{
    const char* chars = QVString::CharsOf(name);
    if (!_qv_font_name_has_characters(chars, 2)) {
        QV_LOG("FontBookReplace_FindReplaceNameByFontName, Error, srcFontNameA is null");
        return nullptr;
    }
    QV_LOG("FontBookReplace_FindReplaceNameByFontName:%s", chars);
    if (looksNull(chars)) {
        QV_LOG("Error, srcFontNameA is null");
        return nullptr;
    }
    const QVPDFFontBookTables::ReplacementList table = QVPDFFontBookTables::ReplacementFamilies();
    if (table.empty()) {
        QV_LOG("Error, FontBook_Replace.plist is empty!");
        return nullptr;
    }
    std::string family;
    if (!QVPDFFontBookTables::FindReplaceName(table, chars, &family)) {
        QV_LOG("没有找到可替换字体: %s", chars);
        return nullptr;
    }
    QV_LOG("找到可替换字体: %s", family.c_str());
    return new QVString(static_cast<long>(family.size()), family.c_str());
}

// Tries the names in the order given and stops at the first non-null answer, so later names are
// not looked up once one has matched. The reference of that answer passes straight on to the
// caller.
QVString* QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFontNames(QVString* name1,
                                                                         QVString* name2,
                                                                         QVString* name3)
{
    QVString* found = FontBookReplace_FindReplaceNameByFontName(name1);
    if (!found) {
        found = FontBookReplace_FindReplaceNameByFontName(name2);
    }
    if (!found) {
        found = FontBookReplace_FindReplaceNameByFontName(name3);
    }
    QV_LOG("FontBookReplace_FindReplaceNameByFontNames:%s ==> %s", charsOrNull(name1),
           charsOrNull(found));
    return found;
}

// Flags are both input and output, and how far they are refined depends on the branch: an
// installed fontName or a table hit leaves them alone, an installed familyName may raise bold,
// italic and all-cap, and the style rule may change all five. usedStyleRule is only ever set to
// true, so the caller must initialise it to false.
QVString* QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
    QVString* fontName, QVString* familyName, bool* isBold, bool* isItalic, bool* isFixedWidth,
    bool* isSerif, bool* isAllCap, QVString* baseFontName, QVString* embeddedFontName,
    bool* usedStyleRule)
{
    bool ownBold = false, ownItalic = false, ownFixed = false, ownSerif = false, ownAllCap = false;
    // Flag pointers are optional. Pointing a null one at a local lets the code below read and
    // write without tests; such a flag starts as false and its result is discarded.
    isBold = isBold ? isBold : &ownBold;
    isItalic = isItalic ? isItalic : &ownItalic;
    isFixedWidth = isFixedWidth ? isFixedWidth : &ownFixed;
    isSerif = isSerif ? isSerif : &ownSerif;
    isAllCap = isAllCap ? isAllCap : &ownAllCap;
    QV_LOG("FontBookReplace_FindReplaceNameByFont ==> fontNameA:%s, fontFamilyNameA:%s",
           charsOrNull(fontName), charsOrNull(familyName));

    QVString* result = nullptr;
    if (QVString* installed = SystemFont_FindFullNameForFontName(fontName, false)) {
        QV_LOG("客户系统存在PDF内字体, fontName，可直接使用");
        // The caller releases the answer once; the pool keeps its own reference.
        result = installed->retain();
    } else if (QVString* family = SystemFont_FindFullNameForFontName(familyName, false)) {
        QV_LOG("客户系统存在PDF内字体, fontFamilyName，直接使用可能造成换行");
        // The family name need not express the style of this particular face, so the style is read
        // from the base font name instead.
        applyNameFlags(baseFontName, isBold, isItalic, isAllCap);
        result = family->retain();
    } else {
        QV_LOG("客户系统内不存在PDF内字体");
        // The family name is not tried here; the base and embedded names serve as second and third
        // choice.
        result =
            FontBookReplace_FindReplaceNameByFontNames(fontName, baseFontName, embeddedFontName);
        // An empty replacement is treated as no replacement. It is released first, because the
        // pointer is about to be overwritten.
        if (result && result->byteLength() == 0) {
            result->release(true);
            result = nullptr;
        }
        if (!result) {
            applyNameFlags(baseFontName, isBold, isItalic, isAllCap);
            // Serif is the one flag the name can also take back: a caller's true with "Helvetica"
            // becomes false, and a caller's false with "Times" becomes true.
            if (*isSerif) {
                if (isSansSerifFontName(baseFontName)) {
                    *isSerif = false;
                }
            } else if (isSerifFontName(baseFontName)) {
                *isSerif = true;
            }
            if (!*isFixedWidth && isFixedWidthFontName(baseFontName)) {
                *isFixedWidth = true;
            }
            // Glyphs of symbol and math fonts do not correspond to ordinary letters, so no text
            // family is offered and the result stays null. The flags above have been updated by
            // then all the same.
            if (isSymbolFontName(baseFontName) || isMathFontName(baseFontName)) {
                QV_LOG("特殊字体, 不适合替换字体");
            } else {
                QV_LOG("============= 根据字体Style使用替换规则 ================");
                if (usedStyleRule) {
                    *usedStyleRule = true;
                }
                const char* rule = "Arial";
                // The order sets the priority: fixed width, then serif, then extra bold, then
                // narrow. "cmtt10" with the fixed-width flag set by the caller is also serif by
                // name and gives "Courier New"; without that flag it gives "Times New Roman".
                if (*isFixedWidth) {
                    rule = *isSerif ? "Courier New" : "Consolas";
                } else if (*isSerif) {
                    rule = "Times New Roman";
                } else if (isBoldExtraFontName(baseFontName)) {
                    QVString* black = new QVString(-1, "Arial Black");
                    // Arial Black is used only where it is installed. "Playbill" is in both the
                    // extra-bold and the narrow list and ends in this branch, so its fallback is
                    // Arial and Arial Narrow is not tried. rule points to a literal and outlives
                    // the probe string.
                    rule = SystemFont_IsFontNameExist(black, true) ? "Arial Black" : "Arial";
                    black->release(true);
                } else if (isNarrowFontName(baseFontName)) {
                    QVString* narrow = new QVString(-1, "Arial Narrow");
                    if (SystemFont_IsFontNameExist(narrow, true)) {
                        rule = "Arial Narrow";
                    }
                    narrow->release(true);
                }
                // The name holds the family only; bold and italic reach the caller through the
                // flags.
                result = new QVString(-1, rule);
                QV_LOG("============= 根据字体Style使用替换规则 - End ================");
            }
        }
    }
    if (QVLogIsEnabled()) {
        QVLog("结果==>");
        QVLog("FontBookReplace_FindReplaceNameByFont-fontName1: %s", charsOrNull(fontName));
        QVLog("FontBookReplace_FindReplaceNameByFont-fontFamilyName1: %s", charsOrNull(familyName));
        if (result) {
            QVLog("FontBookReplace_FindReplaceNameByFont-fontSystemReplaceName1: %s",
                  charsOrNull(result));
        }
    }
    return result;
}
