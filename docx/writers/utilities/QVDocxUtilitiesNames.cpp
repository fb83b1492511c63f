// Value tables and conversions: highlight names, local font names, the words of section types,
// underlines and vertical alignment, colours from the foundation's colour objects, the font
// name a run writes and the VML text-path style.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/core/QVCLocale.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

namespace {

// A highlight name matches a colour whose components are each within this of its value.
constexpr int kHighlightTolerance = 4;
// The working buffer of a written font name (room for any name field and more).
constexpr size_t kFontNameBufferSize = 1024;
// The text-path style is at most this many bytes.
constexpr size_t kTextPathStyleSize = 1024;
// w:sz is in half points of at most this (1,638 points, the largest size a document holds).
constexpr float kLargestFontSize = 1638.0f;

struct HighlightName {
    const char* name;
    int red;
    int green;
    int blue;
};

const HighlightName kHighlights[] = {
    {"red", 255, 0, 0},           {"green", 0, 255, 0},        {"blue", 0, 0, 255},
    {"black", 0, 0, 0},           {"white", 255, 255, 255},    {"yellow", 255, 255, 0},
    {"cyan", 0, 255, 255},        {"magenta", 255, 0, 255},    {"lightGray", 211, 211, 211},
    {"darkGray", 169, 169, 169},  {"darkYellow", 139, 139, 0}, {"darkCyan", 0, 139, 139},
    {"darkMagenta", 139, 0, 139}, {"darkRed", 139, 0, 0},      {"darkGreen", 0, 100, 0},
    {"darkBlue", 0, 0, 139},
};

struct LocalFontName {
    const char* local;
    const char* english;
};

const LocalFontName kLocalFontNames[] = {
    {"新宋体", "SimSun"},       {"宋体", "Songti SC"},   {"仿宋", "FangSong"},
    {"黑体", "SimHei"},         {"楷体", "KaiTi"},       {"华文宋体", "STSong"},
    {"华文仿宋", "STFangsong"}, {"华文细黑", "STXihei"}, {"华文行楷", "STXingkai"},
    {"华文新魏", "STXinwei"},   {"华文隶书", "STLiti"},  {"华文中宋", "STZhongsong"},
    {"华文楷体", "STKaiti"},    {"华文琥珀", "STHupo"},  {"微软雅黑", "MicrosoftYaHei"},
};

// Style words taken out of written font names, each list in its order.
const char* kRegularWords[] = {" Regular", "Regular", "BookOS", " BookOS", "常规体"};
const char* kBoldWords[] = {" BoldOS", " BoldItalOS", " Bold", "_Bold", "-Bold", ".Bold",
                            ",Bold",   "+Bold",       "@Bold", "Bold",  "粗体"};
const char* kItalicWords[] = {
    " BoldItalOS", " BookItalOS", " ItalOS",  " Italic",  "_Italic",  "-Italic",  ".Italic",
    ",Italic",     "+Italic",     "@Italic",  " Oblique", "_Oblique", "-Oblique", ".Oblique",
    ",Oblique",    "+Oblique",    "@Oblique", "Italic",   "Ital",     "Oblique",  "斜体"};

template <size_t N> int countOf(const char* (&)[N])
{
    return static_cast<int>(N);
}

int channel(float component)
{
    // NaN and anything outside 0..1 would make the integer conversion undefined.
    if (!(component > 0.0f)) {
        return 0;
    }
    if (component >= 1.0f) {
        return 255;
    }
    return static_cast<int>(component * 255.0f);
}

// Characters that would end or break a VML style declaration, or its attribute.
bool breaksStyle(unsigned char c)
{
    return c == ';' || c == '"' || c == '\'' || c == '\\' || c < 0x20 || c == 0x7F;
}

} // namespace

QVDocx_Color QVDocxUtilities::QVDocxColorFromQVColor(QVColor* color)
{
    if (!color) {
        return QVDocx_Color{0, 0, 0, 255};
    }
    return QVDocx_Color{channel(color->components[0]), channel(color->components[1]),
                        channel(color->components[2]), channel(color->components[3])};
}

const char* QVDocxUtilities::NameFromColorValue(QVDocx_Color color)
{
    for (const HighlightName& entry : kHighlights) {
        const QVDocx_Color target = {entry.red, entry.green, entry.blue, 255};
        const auto close = [](int32_t a, int32_t b) {
            const int64_t d = static_cast<int64_t>(a) - b;
            return d >= -kHighlightTolerance && d <= kHighlightTolerance;
        };
        if (close(color.red, target.red) && close(color.green, target.green) &&
            close(color.blue, target.blue) && close(color.alpha, target.alpha)) {
            return entry.name;
        }
    }
    return nullptr;
}

const char* QVDocxUtilities::_LocalFontName(const char* englishName)
{
    if (!englishName) {
        return nullptr;
    }
    for (const LocalFontName& pair : kLocalFontNames) {
        if (std::strcmp(pair.english, englishName) == 0) {
            return pair.local;
        }
    }
    return nullptr;
}

const char* QVDocxUtilities::_BOOLValue(int value)
{
    return value != 0 ? "on" : "off";
}

const char* QVDocxUtilities::_sectTypeValue(QVDocx_PPr_SectType type)
{
    static const char* const kWords[] = {"continuous", "evenPage", "nextColumn", "nextPage",
                                         "oddPage"};
    if (type < QVDocx_PPr_SectType_Continuous || type > QVDocx_PPr_SectType_OddPage) {
        return nullptr;
    }
    return kWords[type - 1];
}

const char* QVDocxUtilities::_underlineValue(QVDocx_RPr_UnderlineStyle underline)
{
    switch (underline) {
    case QVDocx_RPr_Underline_Double:
        return "double";
    case QVDocx_RPr_Underline_Dotted:
        return "dotted";
    case QVDocx_RPr_Underline_Dash:
        return "dash";
    default:
        // Every other code, 3 and 5 included, has no word of its own: a plain underline.
        return underline > 0 ? "single" : nullptr;
    }
}

const char* QVDocxUtilities::_scriptValue(QVDocx_RPr_Script script)
{
    switch (script) {
    case QVDocx_RPr_Script_Baseline:
        return "baseline";
    case QVDocx_RPr_Script_Superscript:
        return "superscript";
    case QVDocx_RPr_Script_Subscript:
        return "subscript";
    default:
        return nullptr;
    }
}

const char* QVDocxUtilities::_numFmtValue(int)
{
    return "bullet";
}

void QVDocxUtilities::WrittenFontName(const QVDocx_RPr& rPr, char* out, size_t size)
{
    if (!out || size == 0) {
        return;
    }
    char name[kFontNameBufferSize];
    // The field may lack its NUL when a caller filled it by hand.
    const size_t fieldLength = strnlen(rPr.fontName, sizeof rPr.fontName);
    if (fieldLength == 0) {
        const char* fallback = rPr.bold && rPr.italic ? "Arial Bold Italic"
                               : rPr.bold             ? "Arial Bold"
                               : rPr.italic           ? "Arial Italic"
                                                      : "Arial";
        qv_utf8_copy(name, sizeof name, fallback);
    } else {
        std::memcpy(name, rPr.fontName, fieldLength);
        name[fieldLength] = '\0';
    }
    qv_remove_substrings(name, kRegularWords, countOf(kRegularWords), true);
    if (rPr.bold) {
        qv_remove_substrings(name, kBoldWords, countOf(kBoldWords), true);
    }
    if (rPr.italic) {
        qv_remove_substrings(name, kItalicWords, countOf(kItalicWords), true);
    }
    qv_utf8_copy(out, size, name);
}

QVString* QVDocxUtilities::TextPathStyleForRProperty(QVDocx_RPr rPr)
{
    char family[kQVDocxFontNameSize];
    size_t kept = 0;
    const size_t fieldLength = strnlen(rPr.fontName, sizeof rPr.fontName);
    for (size_t i = 0; i < fieldLength && kept + 1 < sizeof family; ++i) {
        const unsigned char c = static_cast<unsigned char>(rPr.fontName[i]);
        if (!breaksStyle(c)) {
            family[kept++] = static_cast<char>(c);
        }
    }
    family[kept] = '\0';

    float size = std::isfinite(rPr.fontSize) ? rPr.fontSize : 0.0f;
    size = size < 0.0f ? 0.0f : (size > kLargestFontSize ? kLargestFontSize : size);

    char style[kTextPathStyleSize];
    {
        QVCLocaleScope cLocale;
        std::snprintf(style, sizeof style,
                      "font-family:%s;%s%sfont-size:%0.0fpt;v-text-kern:t;mso-text-shadow:auto",
                      family, rPr.bold ? "font-weight:bold;" : "",
                      rPr.italic ? "font-style:italic;" : "", static_cast<double>(size));
    }
    return new QVString("%s", style);
}
