/*
 * Answers style questions about a PDF font from its name alone, and cuts font names down or splits
 * them into words. The yes/no methods each hand their own word list to containsKeyword, which
 * searches a lowered copy of the name for plain substrings, so the answers are independent and one
 * name can be bold, italic and serif at once. TrimFontNameStyle rewrites the caller's buffer in
 * place, while ComponentsSeparatedByWords leaves the name alone and returns a new array. No call
 * leaves state behind for the next.
 */
#include <cstring>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"

namespace {

// Style words TrimFontNameStyle removes, in this order. The Latin ones begin with a blank so
// that only a word following a blank goes ("Arial BoldItalicMT" loses " Bold" but keeps
// "Italic"); the CJK ones carry none.
const char* m_trimTyle[] = {
    " New",        " Old",        " BoldOS",    " ItalOS",     " BookOS",      " BoldItalOS",
    " BookItalOS", " Roman",      " Regular",   " Bold",       " Italic",      " Oblique",
    " Semibold",   " SemiBold",   " Demibold",  " DemiBold",   " Semilight",   " SemiLight",
    " Light",      " Extra",      " Ext",       " Extralight", " ExtraLight",  " Extrabold",
    " ExtraBold",  " Condensed",  " Cond",      " Black",      " Blac",        " Medium",
    " Medi",       " Ultr",       " Ultrathin", " UltraThin",  " Ultrabold",   " UltraBold",
    " UI",         " XBd",        " Lt",        " Demi",       " ITC",         " MT",
    " Book",       " Schoolbook", " FB",        " Compressed", " Rounded",     " Narrow",
    " MS",         " Display",    " Heading",   " Subheading", " Text",        " Small",
    " ExtB",       " Semib",      " Variable",  " Semiligh",   " Semibol",     " Historic",
    " Script",     " Linotype",   " Icons",     " Emoji",      " Gothic",      " Unicode",
    " Free",       " Sans",       " Math",      " Hand",       " Nova",        " Pro",
    " Stout",      " Style",      " Fax",       " Typewriter", " Typesetting", " Capitals",
    " Extended",   " SB",         " Code",      " Mono",       "常规体",       "粗体",
    "斜体",        "粗斜体",      "斜粗体",     "体验版"};
// A comma lost between two entries would silently join the adjacent literals into one word; the
// count turns that into a compile error. It has to change along with the list.
static_assert(sizeof m_trimTyle / sizeof m_trimTyle[0] == 88, "88 style words");

// Taking the array by reference deduces N, so the lists need no terminator. Keywords must be
// stored in lower case, because only the name is lowered: an entry "Bold" would never match.
template <size_t N> bool containsKeyword(QVString* name, const char* const (&keywords)[N])
{
    const char* chars = QVString::CharsOf(name);
    if (!chars || !*chars) {
        return false;
    }
    // ASCII letters only: multi-byte characters (the CJK keywords among them) stay as they are.
    std::string lower(chars, static_cast<size_t>(name->byteLength()));
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    for (const char* keyword : keywords) {
        // This is a substring test, not a whole-word one: "cond" finds both "SemiCond" and
        // "Condensed", and "cap" also finds "Escape". A short new keyword can therefore reach
        // names it was not meant for.
        if (std::strstr(lower.c_str(), keyword)) {
            return true;
        }
    }
    return false;
}

const char* const kSymbolWords[] = {"symbol",   "wingdings", "webdings", "monotype sorts",
                                    "mt extra", "dingbats",  "marlett"};
// "mt extra" stands here and among the symbol words, so both tests answer true for it.
const char* const kMathWords[] = {"cambria math", "latin modern math", "stix",    "xitx math",
                                  "mt extra",     "asana math",        "chemtype"};
const char* const kNarrowWords[] = {"narrow",   "nrw",  "condensed",        "compressed",
                                    "cond",     "miso", "niagara",          "palace",
                                    "playbill", "onyx", "haettenschweiler", "窄"};
const char* const kLightWords[] = {"light", "ltstd", "lt", "thn", "neue", "impact", "细"};
// Entries such as "-bd" and "_rb" need the name as it came: after TrimFontNameStyle has turned '-'
// and '_' into blanks they can no longer match.
const char* const kBoldWords[] = {"bold",
                                  "-bd",
                                  "-md",
                                  "-medi",
                                  "medi",
                                  "cmbx",
                                  "-med",
                                  ".b",
                                  "medium",
                                  "w7",
                                  "w8",
                                  "w9",
                                  "w10",
                                  "w12",
                                  "heavy",
                                  "black",
                                  "_rz",
                                  "_rzi",
                                  "_rb",
                                  "_rbo",
                                  "_mb",
                                  "_mbo",
                                  "linbiolinumtb",
                                  "linliolinumtb",
                                  "linlibertinetb",
                                  "cmbx10",
                                  "cmssbx10",
                                  "blk",
                                  "-blk"};
// The weights w8, w9, w10 and w12 stand in both bold lists, w7 only in kBoldWords, so a "W7" name
// counts as bold but not as extra bold.
const char* const kBoldExtraWords[] = {
    "extrabold",        "extra-bold", "w8",         "w9",      "w10",     "w12",      "wide",
    "impact",           "istanbul",   "bermuda",    "stencil", "ravie",   "playbill", "broadway",
    "haettenschweiler", "jokerman",   "germany",    "forte",   "magneto", "caiyu",    "pingfang",
    "elephant",         "heavy",      "propaganda", "粗"};
// TeX's bold italic (cmbxti) does not hold the word of its italic (cmti).
const char* const kItalicWords[] = {
    "italic",  ".i",       "blackadderitc", "ital",     "cmti",          "cmbxti",
    "oblique", "-lightit", "-mediumit",     "-blackit", "-blackobl",     "-heavyit",
    "-boldit", "-boldobl", "-ltobl",        "-bdit",    "-blkit",        "_ri",
    "_rbo",    "_mo",      "_mbo",          "reguital", "linbiolinumti", "linlibertineti",
    "-hvit",   "斜"};
const char* const kSansSerifWords[] = {"helvetica", "tahoma", "verdana", "hei", "sans"};
// Some TeX prefixes recur in other lists on purpose of the match: "cmbxti10" is serif and bold
// through "cmbx", and italic through "cmbxti".
const char* const kSerifWords[] = {
    "roman",    "serif", "times",       "cmtt",  "ectt",        "lmtt",   "cmmi", "cmti",
    "literata", "cmbx",  "cmcsc",       "cmr",   "ecr",         "lmr",    "cmsy", "nimbusrom",
    "advt",     "advp",  "urwpalladio", "bembo", "linbiolinum", "minion", "song", "linlibertine"};
const char* const kAllCapWords[] = {"cap", "capitals", "cmcsc"};
const char* const kFixedWidthWords[] = {
    "mono",   "monl",    "monospaced", "courier",  "consolas",  "monaco",    "source",
    "code",   "hack",    "typewriter", "terminal", "anonymous", "lagiraffa", "nicolatte",
    "varino", "unifont", "sazanami",   "looper",   "typeface"};

} // namespace

// Reduces a font name to its family part inside the given zero-terminated, writable buffer; null
// is ignored. "Times_New_Roman" first becomes "Times New Roman", then loses " New" and " Roman"
// and ends as "Times".
void TrimFontNameStyle(char* buffer)
{
    if (!buffer) {
        return;
    }
    // Separators have to become blanks before the removal, since the Latin style words begin with
    // one: "Arial-Bold" holds no " Bold" until this loop has run. The swap is byte for byte, so
    // the length stays the same, and a prefix as in "ABCDEF+Arial" is kept as a word of its own.
    for (char* p = buffer; *p; ++p) {
        if (*p == '_' || *p == '-' || *p == ',' || *p == '+' || *p == '@') {
            *p = ' ';
        }
    }
    // List order matters: " BoldOS" stands before " Bold" and " Condensed" before " Cond", as
    // removing the shorter word first would leave "OS" or "ensed" behind.
    qv_remove_substrings(buffer, m_trimTyle,
                         static_cast<int>(sizeof m_trimTyle / sizeof m_trimTyle[0]), true);
    QV_LOG("TrimFontNameStyle:%s", buffer);
}

bool QVPDFFontUtilities::isSymbolFontName(QVString* name)
{
    return containsKeyword(name, kSymbolWords);
}

bool QVPDFFontUtilities::isMathFontName(QVString* name)
{
    return containsKeyword(name, kMathWords);
}

bool QVPDFFontUtilities::isNarrowFontName(QVString* name)
{
    return containsKeyword(name, kNarrowWords);
}

bool QVPDFFontUtilities::isLightFontName(QVString* name)
{
    return containsKeyword(name, kLightWords);
}

bool QVPDFFontUtilities::isBoldFontName(QVString* name)
{
    return containsKeyword(name, kBoldWords);
}

// Not a subset of isBoldFontName: "Impact" is true here and false there, so a caller interested in
// both has to ask both.
bool QVPDFFontUtilities::isBoldExtraFontName(QVString* name)
{
    return containsKeyword(name, kBoldExtraWords);
}

// "_rbo" and "_mbo" are in this list and in the bold one, so such names come out as bold italic,
// while "_ri" and "_mo" give italic alone.
bool QVPDFFontUtilities::isItalicFontName(QVString* name)
{
    return containsKeyword(name, kItalicWords);
}

bool QVPDFFontUtilities::isSansSerifFontName(QVString* name)
{
    return containsKeyword(name, kSansSerifWords);
}

bool QVPDFFontUtilities::isSerifFontName(QVString* name)
{
    return containsKeyword(name, kSerifWords);
}

bool QVPDFFontUtilities::isAllCapFontName(QVString* name)
{
    return containsKeyword(name, kAllCapWords);
}

bool QVPDFFontUtilities::isFixedWidthFontName(QVString* name)
{
    return containsKeyword(name, kFixedWidthWords);
}

// The caller owns the returned array, which is never null: a name without characters, or one made
// of blanks only, gives an empty array.
QVArray* QVPDFFontUtilities::ComponentsSeparatedByWords(QVString* name)
{
    QVArray* words = new QVArray();
    const char* chars = QVString::CharsOf(name);
    if (!chars || !*chars) {
        return words;
    }
    // Only the lead byte of the name decides between the two ways of splitting. "Arial 宋体" starts
    // with a one-byte character and is split at its blank, while "宋体 Bold" yields just "宋" and the
    // rest is dropped.
    const int announced = utf8_look_for_table[static_cast<unsigned char>(chars[0])];
    if (announced > 1) {
        // A name in a script without blanks between words: its first character stands alone.
        int size = 1;
        // Stops at the first byte that is not a UTF-8 continuation byte (10xxxxxx). The closing
        // zero is not one either, so a sequence cut short at the end of the name is never read
        // past its end.
        while (size < announced && (static_cast<unsigned char>(chars[size]) & 0xC0) == 0x80) {
            ++size;
        }
        QVString* first = new QVString(static_cast<long>(size), chars);
        words->addObject(first);
        // Gives up the reference from new, leaving the word to the array.
        first->release(true);
        return words;
    }
    const char* p = chars;
    while (*p) {
        while (*p == ' ') {
            ++p;
        }
        const char* start = p;
        while (*p && *p != ' ') {
            ++p;
        }
        // Trailing blanks bring p to the terminator with nothing collected; without this test
        // "Times " would produce an empty second word. Only the blank separates, so "Times-Roman"
        // stays whole.
        if (p > start) {
            QVString* word = new QVString(static_cast<long>(p - start), start);
            words->addObject(word);
            word->release(true);
        }
    }
    return words;
}
