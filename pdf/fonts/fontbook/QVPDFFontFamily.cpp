#include "pdf/fonts/fontbook/QVPDFFontFamily.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontBookTables.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"

namespace {

using Class = QVPDFFontClass;

// A face known by the start of its name in lower-case letters and digits: the longest start
// that matches names the family. The free faces Debian and TeX ship, the metric clones of the
// standard faces (which name the face they stand in for) and TeX's own fonts.
struct KnownFamily {
    const char* start;
    const char* family;
    Class fontClass;
    bool fixed;
    bool symbol;
    const char* altName;
};

constexpr const char* kTimes = "Times New Roman";
constexpr const char* kArial = "Arial";
constexpr const char* kArialNarrow = "Arial Narrow";
constexpr const char* kCourier = "Courier New";
constexpr const char* kSymbol = "Symbol";

constexpr KnownFamily kKnownFamilies[] = {
    // The standard faces themselves, and Times and Helvetica, which the standard ones copy.
    {"timesnewroman", "Times New Roman", Class::Roman, false, false, kTimes},
    {"times", "Times", Class::Roman, false, false, kTimes},
    {"arial", "Arial", Class::Swiss, false, false, kArial},
    {"arialnarrow", "Arial Narrow", Class::Swiss, false, false, kArialNarrow},
    {"arialblack", "Arial Black", Class::Swiss, false, false, nullptr},
    {"arialunicode", "Arial Unicode MS", Class::Swiss, false, false, nullptr},
    {"helvetica", "Helvetica", Class::Swiss, false, false, kArial},
    {"helveticaneue", "Helvetica Neue", Class::Swiss, false, false, nullptr},
    {"couriernew", "Courier New", Class::Modern, true, false, kCourier},
    {"courier", "Courier", Class::Modern, true, false, kCourier},
    {"symbol", "Symbol", Class::Decorative, false, true, kSymbol},
    {"symbola", "Symbola", Class::Decorative, false, false, nullptr},
    {"georgia", "Georgia", Class::Roman, false, false, nullptr},
    {"verdana", "Verdana", Class::Swiss, false, false, nullptr},
    {"tahoma", "Tahoma", Class::Swiss, false, false, nullptr},
    {"calibri", "Calibri", Class::Swiss, false, false, nullptr},
    {"cambria", "Cambria", Class::Roman, false, false, nullptr},
    {"consolas", "Consolas", Class::Modern, true, false, nullptr},
    {"segoeuisymbol", "Segoe UI Symbol", Class::Swiss, false, false, nullptr},
    {"segoeui", "Segoe UI", Class::Swiss, false, false, nullptr},
    {"garamond", "Garamond", Class::Roman, false, false, nullptr},
    {"palatino", "Palatino", Class::Roman, false, false, nullptr},
    {"bookantiqua", "Book Antiqua", Class::Roman, false, false, nullptr},
    {"centuryschoolbook", "Century Schoolbook", Class::Roman, false, false, nullptr},
    {"centurygothic", "Century Gothic", Class::Swiss, false, false, nullptr},
    {"century", "Century", Class::Roman, false, false, nullptr},
    {"bookman", "Bookman Old Style", Class::Roman, false, false, nullptr},
    {"comicsans", "Comic Sans MS", Class::Script, false, false, nullptr},
    {"trebuchet", "Trebuchet MS", Class::Swiss, false, false, nullptr},
    {"lucidaconsole", "Lucida Console", Class::Modern, true, false, nullptr},
    // URW's faces (ghostscript, groff, older TeX): the clones of Times, Helvetica and Courier.
    {"nimbusromno9l", "Nimbus Roman No9 L", Class::Roman, false, false, kTimes},
    {"nimbusroman", "Nimbus Roman", Class::Roman, false, false, kTimes},
    {"nimbussanl", "Nimbus Sans L", Class::Swiss, false, false, kArial},
    {"nimbussansnarrow", "Nimbus Sans Narrow", Class::Swiss, false, false, kArialNarrow},
    {"nimbussans", "Nimbus Sans", Class::Swiss, false, false, kArial},
    {"nimbusmonl", "Nimbus Mono L", Class::Modern, true, false, kCourier},
    {"nimbusmonops", "Nimbus Mono PS", Class::Modern, true, false, kCourier},
    {"nimbusmono", "Nimbus Mono", Class::Modern, true, false, kCourier},
    {"standardsyml", "Standard Symbols L", Class::Decorative, false, true, kSymbol},
    {"standardsymbolsps", "Standard Symbols PS", Class::Decorative, false, true, kSymbol},
    {"centuryschl", "Century Schoolbook L", Class::Roman, false, false, nullptr},
    {"c059", "C059", Class::Roman, false, false, nullptr},
    {"urwpalladiol", "URW Palladio L", Class::Roman, false, false, nullptr},
    {"p052", "P052", Class::Roman, false, false, nullptr},
    {"urwbookmanl", "URW Bookman L", Class::Roman, false, false, nullptr},
    {"urwbookman", "URW Bookman", Class::Roman, false, false, nullptr},
    {"urwgothicl", "URW Gothic L", Class::Swiss, false, false, nullptr},
    {"urwgothic", "URW Gothic", Class::Swiss, false, false, nullptr},
    {"urwchanceryl", "URW Chancery L", Class::Script, false, false, nullptr},
    {"z003", "Z003", Class::Script, false, false, nullptr},
    {"dingbats", "Dingbats", Class::Decorative, false, true, nullptr},
    {"zapfdingbats", "Zapf Dingbats", Class::Decorative, false, true, nullptr},
    {"d050000l", "D050000L", Class::Decorative, false, true, nullptr},
    {"wingdings", "Wingdings", Class::Decorative, false, true, nullptr},
    {"wingdings2", "Wingdings 2", Class::Decorative, false, true, nullptr},
    {"wingdings3", "Wingdings 3", Class::Decorative, false, true, nullptr},
    {"webdings", "Webdings", Class::Decorative, false, true, nullptr},
    {"opensymbol", "OpenSymbol", Class::Decorative, false, false, nullptr},
    // TeX Gyre, the TeX faces of the same designs.
    {"texgyretermes", "TeX Gyre Termes", Class::Roman, false, false, kTimes},
    {"texgyreheroscn", "TeX Gyre Heros Cn", Class::Swiss, false, false, kArialNarrow},
    {"texgyreheros", "TeX Gyre Heros", Class::Swiss, false, false, kArial},
    {"texgyrecursor", "TeX Gyre Cursor", Class::Modern, true, false, kCourier},
    {"texgyrepagella", "TeX Gyre Pagella", Class::Roman, false, false, nullptr},
    {"texgyreschola", "TeX Gyre Schola", Class::Roman, false, false, nullptr},
    {"texgyrebonum", "TeX Gyre Bonum", Class::Roman, false, false, nullptr},
    {"texgyreadventor", "TeX Gyre Adventor", Class::Swiss, false, false, nullptr},
    {"texgyrechorus", "TeX Gyre Chorus", Class::Script, false, false, nullptr},
    // Liberation, and the same faces under ChromeOS's names; the GNU FreeFont faces.
    {"liberationserif", "Liberation Serif", Class::Roman, false, false, kTimes},
    {"liberationsansnarrow", "Liberation Sans Narrow", Class::Swiss, false, false, kArialNarrow},
    {"liberationsans", "Liberation Sans", Class::Swiss, false, false, kArial},
    {"liberationmono", "Liberation Mono", Class::Modern, true, false, kCourier},
    {"tinos", "Tinos", Class::Roman, false, false, kTimes},
    {"arimo", "Arimo", Class::Swiss, false, false, kArial},
    {"cousine", "Cousine", Class::Modern, true, false, kCourier},
    {"carlito", "Carlito", Class::Swiss, false, false, "Calibri"},
    {"caladea", "Caladea", Class::Roman, false, false, "Cambria"},
    {"freeserif", "FreeSerif", Class::Roman, false, false, kTimes},
    {"freesans", "FreeSans", Class::Swiss, false, false, kArial},
    {"freemono", "FreeMono", Class::Modern, true, false, kCourier},
    // DejaVu and Noto.
    {"dejavuserif", "DejaVu Serif", Class::Roman, false, false, nullptr},
    {"dejavusansmono", "DejaVu Sans Mono", Class::Modern, true, false, nullptr},
    {"dejavusanscondensed", "DejaVu Sans Condensed", Class::Swiss, false, false, nullptr},
    {"dejavusans", "DejaVu Sans", Class::Swiss, false, false, nullptr},
    {"notoserif", "Noto Serif", Class::Roman, false, false, nullptr},
    {"notosans", "Noto Sans", Class::Swiss, false, false, nullptr},
    {"notosansmono", "Noto Sans Mono", Class::Modern, true, false, nullptr},
    {"notomono", "Noto Mono", Class::Modern, true, false, nullptr},
    {"notosanscjksc", "Noto Sans CJK SC", Class::Swiss, false, false, nullptr},
    {"notosanscjktc", "Noto Sans CJK TC", Class::Swiss, false, false, nullptr},
    {"notosanscjkjp", "Noto Sans CJK JP", Class::Swiss, false, false, nullptr},
    {"notosanscjkkr", "Noto Sans CJK KR", Class::Swiss, false, false, nullptr},
    {"notoserifcjksc", "Noto Serif CJK SC", Class::Roman, false, false, nullptr},
    {"notoserifcjktc", "Noto Serif CJK TC", Class::Roman, false, false, nullptr},
    {"notoserifcjkjp", "Noto Serif CJK JP", Class::Roman, false, false, nullptr},
    {"notoserifcjkkr", "Noto Serif CJK KR", Class::Roman, false, false, nullptr},
    {"sourceserif", "Source Serif Pro", Class::Roman, false, false, nullptr},
    {"sourcesans", "Source Sans Pro", Class::Swiss, false, false, nullptr},
    {"sourcecode", "Source Code Pro", Class::Modern, true, false, nullptr},
    // TeX: Computer Modern (Type 1 names, the EC and CM-Super names) lives on as Latin Modern.
    {"latinmodernroman", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"latinmodernsans", "Latin Modern Sans", Class::Swiss, false, false, nullptr},
    {"latinmodernmono", "Latin Modern Mono", Class::Modern, true, false, nullptr},
    {"latinmodernmath", "Latin Modern Math", Class::Roman, false, false, nullptr},
    {"lmroman", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"lmsans", "Latin Modern Sans", Class::Swiss, false, false, nullptr},
    {"lmmono", "Latin Modern Mono", Class::Modern, true, false, nullptr},
    {"lmmath", "Latin Modern Math", Class::Roman, false, false, nullptr},
    {"cmr", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"cmbx", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"cmb", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"cmti", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"cmsl", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"cmmi", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"cmcsc", "Latin Modern Roman Caps", Class::Roman, false, false, nullptr},
    {"cmss", "Latin Modern Sans", Class::Swiss, false, false, nullptr},
    {"cmtt", "Latin Modern Mono", Class::Modern, true, false, nullptr},
    {"cmsy", "Latin Modern Math", Class::Roman, false, false, nullptr},
    {"cmex", "Latin Modern Math", Class::Roman, false, false, nullptr},
    {"ecrm", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"ecbx", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"ecti", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"ecsl", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"eccc", "Latin Modern Roman Caps", Class::Roman, false, false, nullptr},
    {"ecss", "Latin Modern Sans", Class::Swiss, false, false, nullptr},
    {"ectt", "Latin Modern Mono", Class::Modern, true, false, nullptr},
    {"sfrm", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"sfbx", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"sfti", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"sfsl", "Latin Modern Roman", Class::Roman, false, false, nullptr},
    {"sfss", "Latin Modern Sans", Class::Swiss, false, false, nullptr},
    {"sftt", "Latin Modern Mono", Class::Modern, true, false, nullptr},
    {"msam", "Latin Modern Math", Class::Roman, false, false, nullptr},
    {"msbm", "Latin Modern Math", Class::Roman, false, false, nullptr},
};

// Words that say a face's style, not its family ("Regu", "Roma", "Medi", "Obli" are URW's
// shortenings). A name's last words go while they are such words.
constexpr std::string_view kStyleWords[] = {
    "regular",      "regu",        "roman",          "roma",      "normal",     "book",
    "bold",         "bolditalic",  "italic",         "ital",      "oblique",    "obli",
    "medium",       "medi",        "light",          "semibold",  "demi",       "demibold",
    "black",        "heavy",       "thin",           "extrabold", "extralight", "boldoblique",
    "mediumitalic", "lightitalic", "semibolditalic", "it",        "bi",         "bd",
    "rg",
};

// Pieces glued to a PostScript name's end that say how the font was made, not what it is.
constexpr std::string_view kMakerSuffixes[] = {"psmt", "mt", "ps"};

// A face named in script by these words.
constexpr const char* kScriptWords[] = {"script",  "chancery",   "brush",  "hand",
                                        "corsiva", "calligraph", "zapfino"};

// The standard face of each class, for a font known by nothing.
const char* standardFaceOf(Class c)
{
    switch (c) {
    case Class::Roman:
        return kTimes;
    case Class::Modern:
        return kCourier;
    default:
        return kArial;
    }
}

std::string lowerAlnum(std::string_view name)
{
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            out.push_back(static_cast<char>(std::tolower(u)));
        }
    }
    return out;
}

std::string lowerAscii(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

const KnownFamily* knownFamilyOf(std::string_view name)
{
    const std::string key = lowerAlnum(name);
    const KnownFamily* best = nullptr;
    size_t bestLength = 0;
    // By the start of its PostScript name, or by its family name (a family is its own).
    for (const KnownFamily& known : kKnownFamilies) {
        for (const std::string& start : {std::string(known.start), lowerAlnum(known.family)}) {
            if (start.size() > bestLength && key.compare(0, start.size(), start) == 0) {
                best = &known;
                bestLength = start.size();
            }
        }
    }
    return best;
}

// The name without a subset prefix ("ABCDEF+") and without what follows a comma ("Arial,Bold").
std::string_view baseName(std::string_view name)
{
    const size_t plus = name.find('+');
    if (plus != std::string_view::npos) {
        name.remove_prefix(plus + 1);
    }
    const size_t comma = name.find(',');
    if (comma != std::string_view::npos) {
        name = name.substr(0, comma);
    }
    while (!name.empty() && (name.front() == ' ' || name.front() == '-')) {
        name.remove_prefix(1);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '-')) {
        name.remove_suffix(1);
    }
    return name;
}

bool isStyleWord(std::string_view word)
{
    const std::string lowerWord = lowerAscii(word);
    std::string_view lower = lowerWord;
    for (std::string_view suffix : kMakerSuffixes) {
        if (lower.size() > suffix.size() && lower.ends_with(suffix)) {
            lower.remove_suffix(suffix.size());
            break;
        }
    }
    for (std::string_view style : kStyleWords) {
        if (lower == style) {
            return true;
        }
    }
    return false;
}

// "TimesNewRomanPSMT" -> "Times New Roman": the maker's suffix goes, and a word starts at each
// capital after a small letter and at the last capital of a run of capitals followed by a
// small letter ("PTSans" is "PT Sans").
std::string spacedWord(std::string_view word)
{
    std::string w(word);
    for (std::string_view suffix : {std::string_view("PSMT"), std::string_view("MT")}) {
        if (w.size() > suffix.size() + 1 && w.ends_with(suffix)) {
            w.resize(w.size() - suffix.size());
            break;
        }
    }
    std::string out;
    for (size_t i = 0; i < w.size(); ++i) {
        const auto c = static_cast<unsigned char>(w[i]);
        if (i > 0 && std::isupper(c)) {
            const auto before = static_cast<unsigned char>(w[i - 1]);
            const bool nextLower =
                i + 1 < w.size() && std::islower(static_cast<unsigned char>(w[i + 1]));
            if (std::islower(before) || (std::isupper(before) && nextLower)) {
                out.push_back(' ');
            }
        }
        out.push_back(w[i]);
    }
    return out;
}

// The family a name spells itself: words split at blanks and hyphens, the style words at the
// end dropped, each word spaced at its capitals. Empty when nothing but style words remain.
std::string spelledFamily(std::string_view name)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == ' ' || name[i] == '-' || name[i] == '_') {
            if (i > start) {
                words.push_back(name.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    // A hyphen parts a PostScript name's family from its style: what follows the first one
    // is style when every word of it is.
    while (words.size() > 1 && isStyleWord(words.back())) {
        words.pop_back();
    }
    std::string out;
    for (std::string_view word : words) {
        if (!out.empty()) {
            out.push_back(' ');
        }
        out += spacedWord(word);
    }
    return out;
}

// A resource tag rather than a name: one or two letters and digits ("F1", "T3", "TT12").
bool isResourceTag(std::string_view name)
{
    size_t letters = 0;
    while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters]))) {
        ++letters;
    }
    if (letters == name.size()) {
        return name.size() <= 1;
    }
    if (letters > 2) {
        return false;
    }
    for (size_t i = letters; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

bool containsAny(const std::string& lower, const char* const* words, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (lower.find(words[i]) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The font book's family for the name as given, as a PostScript name (blanks as hyphens, the
// scanner having turned them into blanks) or with the blanks gone.
bool fontBookFamily(std::string_view name, std::string* family)
{
    const QVPDFFontBookTables::StandardNameIndex index = QVPDFFontBookTables::FontBookIndex();
    std::string asGiven(name);
    if (QVPDFFontBookTables::FindFamily(index, asGiven.c_str(), family)) {
        return true;
    }
    std::string hyphened = asGiven;
    const size_t blank = hyphened.find(' ');
    if (blank == std::string::npos) {
        return false;
    }
    hyphened[blank] = '-';
    if (QVPDFFontBookTables::FindFamily(index, hyphened.c_str(), family)) {
        return true;
    }
    std::string joined;
    for (char c : asGiven) {
        if (c != ' ') {
            joined.push_back(c);
        }
    }
    return QVPDFFontBookTables::FindFamily(index, joined.c_str(), family);
}

void classify(QVPDFFontFamily* out, const std::string& name, const std::string& pdfName,
              unsigned int flags)
{
    if (const KnownFamily* known = knownFamilyOf(name)) {
        out->fontClass = known->fontClass;
        out->fixedPitch = known->fixed;
        out->symbol = known->symbol;
        out->altName = known->altName ? known->altName : "";
        return;
    }
    // By the words of the names and the font's flags.
    QVString family(static_cast<long>(name.size()), name.c_str());
    QVString pdf(static_cast<long>(pdfName.size()), pdfName.c_str());
    const std::string lower = lowerAscii(name);
    const bool fixed = (flags & 1u) != 0 || QVPDFFontUtilities::isFixedWidthFontName(&family);
    const bool sans = QVPDFFontUtilities::isSansSerifFontName(&family);
    const bool serif = (flags & 2u) != 0 || QVPDFFontUtilities::isSerifFontName(&family) ||
                       QVPDFFontUtilities::isSerifFontName(&pdf);
    out->symbol = QVPDFFontUtilities::isSymbolFontName(&family);
    out->fixedPitch = fixed;
    if (out->symbol) {
        out->fontClass = Class::Decorative;
    } else if (fixed) {
        out->fontClass = Class::Modern;
    } else if (containsAny(lower, kScriptWords, std::size(kScriptWords))) {
        out->fontClass = Class::Script;
    } else if (serif && !sans) {
        out->fontClass = Class::Roman;
    } else {
        out->fontClass = Class::Swiss;
    }
}

bool resolve(std::string_view raw, unsigned int flags, QVPDFFontFamily* out)
{
    const std::string_view base = baseName(raw);
    if (base.empty() || isResourceTag(base)) {
        return false;
    }
    std::string family;
    if (!fontBookFamily(base, &family)) {
        if (const KnownFamily* known = knownFamilyOf(base)) {
            family = known->family;
        } else {
            family = spelledFamily(base);
        }
    }
    if (family.empty()) {
        return false;
    }
    out->name = family;
    classify(out, family, std::string(base), flags);
    return true;
}

} // namespace

namespace {

QVPDFFontFamily familyOf(const char* name, const char* fallback, unsigned int fontFlags)
{
    QVPDFFontFamily family;
    if (name && resolve(name, fontFlags, &family)) {
        return family;
    }
    if (fallback && resolve(fallback, fontFlags, &family)) {
        return family;
    }
    // Known by nothing: the standard face of the class the flags tell.
    const Class c = (fontFlags & 1u) != 0   ? Class::Modern
                    : (fontFlags & 2u) != 0 ? Class::Roman
                                            : Class::Swiss;
    family.name = standardFaceOf(c);
    classify(&family, family.name, family.name, fontFlags);
    return family;
}

// A page asks for the family of the same few fonts once per string; the answers of a thread are
// kept. Bounded: a file of endless font names only makes the cache start again.
constexpr size_t kMostKeptFamilies = 1024;

} // namespace

QVPDFFontFamily QVPDFFontFamilyOf(const char* name, const char* fallback, unsigned int fontFlags)
{
    thread_local std::unordered_map<std::string, QVPDFFontFamily> kept;
    std::string key = std::to_string(fontFlags);
    key += '\0';
    key += name ? name : "\x01";
    key += '\0';
    key += fallback ? fallback : "\x01";
    const auto found = kept.find(key);
    if (found != kept.end()) {
        return found->second;
    }
    QVPDFFontFamily family = familyOf(name, fallback, fontFlags);
    if (kept.size() >= kMostKeptFamilies) {
        kept.clear();
    }
    kept.emplace(std::move(key), family);
    return family;
}

const char* QVPDFFontClassName(QVPDFFontClass fontClass)
{
    switch (fontClass) {
    case Class::Roman:
        return "roman";
    case Class::Swiss:
        return "swiss";
    case Class::Modern:
        return "modern";
    case Class::Script:
        return "script";
    case Class::Decorative:
        return "decorative";
    }
    return "swiss";
}
