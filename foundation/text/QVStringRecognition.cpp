// QVString recognition: currency signs, number shapes, list numbers, scripts and first words,
// used by the page parsers to type the text they find.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVCharacterSet.h"
#include "foundation/text/QVString.h"

namespace {

const char* const kCurrencySymbols[54] = {
    "USD", "EUR", "JPY", "GBP", "AUD", "CAD", "CHF", "CNY", "SEK", "NZD",  "SGD",
    "HKD", "TWD", "DKK", "NOK", "MXN", "INR", "BRL", "ZAR", "KRW", "Bs.S", "zł",
    "HK$", "NT$", "S$",  "C$",  "$",   "€",   "£",   "¥",   "₹",   "₽",    "₺",
    "₩",   "₪",   "₴",   "₫",   "₱",   "₦",   "₲",   "₵",   "₡",   "₮",    "₸",
    "₾",   "₿",   "฿",   "៛",   "﷼",   "₼",   "₭",   "￥",  "￡",  "＄",
};

// White space and digits of the "C" locale, whatever the process locale is.
bool isSpaceC(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigitC(unsigned char c)
{
    return c >= '0' && c <= '9';
}

const unsigned char* bytesOf(const QVString* s)
{
    return reinterpret_cast<const unsigned char*>(QVString::CharsOf(s));
}

bool anyCodePoint(const char* text, bool (*inSet)(uint32_t))
{
    if (text == nullptr) {
        return false;
    }
    const char* cursor = text;
    while (*cursor != 0) {
        if (inSet(qv_decode_utf8(&cursor))) {
            return true;
        }
    }
    return false;
}

bool inRange(uint32_t cp, uint32_t low, uint32_t high)
{
    return cp >= low && cp <= high;
}

bool isKorean(uint32_t cp)
{
    return inRange(cp, 0xAC00, 0xD7AF) || inRange(cp, 0x1100, 0x11FF) ||
           inRange(cp, 0x3130, 0x318F);
}

bool isChinese(uint32_t cp)
{
    return inRange(cp, 0x3400, 0x4DBF) || inRange(cp, 0x4E00, 0x9FFF) ||
           inRange(cp, 0xF900, 0xFAFF) || inRange(cp, 0x20000, 0x2A6DF) ||
           inRange(cp, 0x2A700, 0x2CEAF) || inRange(cp, 0x2F800, 0x2FA1F);
}

bool isJapanese(uint32_t cp)
{
    return inRange(cp, 0x3040, 0x30FF) || inRange(cp, 0x4E00, 0x9FFF) ||
           inRange(cp, 0x3000, 0x3002) || inRange(cp, 0x300C, 0x300D) ||
           inRange(cp, 0xFF65, 0xFF9F);
}

bool isFrench(uint32_t cp)
{
    return inRange(cp, 0xC0, 0xCF) || inRange(cp, 0xD2, 0xD6) || inRange(cp, 0xD9, 0xDC) ||
           inRange(cp, 0xE0, 0xEF) || inRange(cp, 0xF2, 0xF6) || inRange(cp, 0xF9, 0xFC) ||
           cp == 0x152 || cp == 0x153;
}

bool isSpanish(uint32_t cp)
{
    return cp == 0xA1 || cp == 0xBF || inRange(cp, 0xC1, 0xC5) || inRange(cp, 0xCD, 0xD3) ||
           inRange(cp, 0xDA, 0xDC) || inRange(cp, 0xE1, 0xE5) || inRange(cp, 0xED, 0xF3) ||
           inRange(cp, 0xFA, 0xFC);
}

bool isItalian(uint32_t cp)
{
    switch (cp) {
    case 0xC0:
    case 0xC8:
    case 0xC9:
    case 0xCC:
    case 0xD2:
    case 0xD9:
    case 0xE0:
    case 0xE8:
    case 0xE9:
    case 0xEC:
    case 0xF2:
    case 0xF9:
        return true;
    default:
        return false;
    }
}

// Characters that end a word; a character ends it when its bytes occur anywhere here.
const char kWordSeparators[] =
    " \t\r\n.,;:?!'\"()[]{}-"
    "«»“”‘’‹›„‒–—…。，、；：？！「」『』【】（）〔〕［］｛｝《》〈〉＜＞〖〗〘〙〚〛〝〞〟〰";

} // namespace

QVArray* QVString::_gCurrencySymbolsArray = nullptr;
std::once_flag QVString::_initFlag_gCurrencySymbolsArray;

// --- Currency ---

const char* const* QVString::AllCurrencySymbols(int* count)
{
    if (count) {
        *count = 54;
    }
    return kCurrencySymbols;
}

QVArray* QVString::AllCurrencySymbolsArray()
{
    // Built once and kept for the life of the process.
    std::call_once(_initFlag_gCurrencySymbolsArray, [] {
        QVArray* array = new QVArray(54L);
        for (const char* symbol : kCurrencySymbols) {
            array->addObject(symbol);
        }
        _gCurrencySymbolsArray = array;
    });
    return _gCurrencySymbolsArray;
}

QVString* QVString::hasPrefixCurrencySymbol()
{
    if (byteLength_ < 2) {
        return nullptr;
    }
    QVArray* symbols = AllCurrencySymbolsArray();
    for (int64_t i = 0; i < symbols->count(); i++) {
        QVString* symbol = static_cast<QVString*>(symbols->objectAtIndex(static_cast<long>(i)));
        if (hasPrefix(symbol)) {
            return symbol;
        }
    }
    return nullptr;
}

QVString* QVString::hasSuffixCurrencySymbol()
{
    if (byteLength_ < 5) {
        return nullptr;
    }
    QVArray* symbols = AllCurrencySymbolsArray();
    for (int64_t i = 0; i < symbols->count(); i++) {
        QVString* symbol = static_cast<QVString*>(symbols->objectAtIndex(static_cast<long>(i)));
        if (hasSuffix(symbol)) {
            return symbol;
        }
    }
    return nullptr;
}

QVString* QVString::stringByRemovingPrefixCurrency()
{
    QVString* symbol = hasPrefixCurrencySymbol();
    if (symbol == nullptr) {
        return _QVString(this);
    }
    return substringWithRange({symbol->length(), -1});
}

QVString* QVString::stringByRemovingSuffixCurrency()
{
    return _QVString(this);
}

QVString* QVString::stringByRemovingPrefixNegative()
{
    if (byteLength_ < 2 || buffer_[0] != '-') {
        return _QVString(this);
    }
    QVString* rest = _QVString(byteLength_ - 1, buffer_ + 1);
    return rest->stringByTrimmingCharactersInSet(
        QVCharacterSet::whitespaceAndNewlineCharacterSet(false), true, true);
}

QVString* QVString::stringByRemovingPrefixBrackets()
{
    if (byteLength_ < 3 || buffer_[0] != '(' || buffer_[byteLength_ - 1] != ')') {
        return _QVString(this);
    }
    QVString* inner = _QVString(byteLength_ - 2, buffer_ + 1);
    return inner->stringByTrimmingCharactersInSet(
        QVCharacterSet::whitespaceAndNewlineCharacterSet(false), true, true);
}

// --- Shapes ---

bool QVString::isOnlyNumber()
{
    if (buffer_ == nullptr || byteLength_ == 0) {
        return false;
    }
    return isDigit_ASCII();
}

bool QVString::isDigit_ASCII()
{
    const unsigned char* p = bytesOf(this);
    if (p == nullptr) {
        return false;
    }
    for (int64_t i = 0; i < byteLength_; i++) {
        if (!isDigitC(p[i])) {
            return false;
        }
    }
    return true;
}

bool QVString::isDigit_UTF8()
{
    const unsigned char* p = bytesOf(this);
    if (p == nullptr) {
        return false;
    }
    int64_t i = 0;
    while (i < byteLength_) {
        unsigned char lead = p[i];
        int follow;
        uint32_t cp;
        if (lead < 0x80) {
            follow = 0;
            cp = lead;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            follow = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            follow = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (follow > byteLength_ - i - 1) {
            return false;
        }
        for (int k = 1; k <= follow; k++) {
            unsigned char c = p[i + k];
            if (c < 0x80 || c > 0xBF) {
                return false;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < '0' || cp > '9') {
            return false;
        }
        i += follow + 1;
    }
    return true;
}

bool QVString::isAllThisChar(char c)
{
    if (buffer_ == nullptr || byteLength_ == 0) {
        return false;
    }
    for (int64_t i = 0; i < byteLength_; i++) {
        if (buffer_[i] != c) {
            return false;
        }
    }
    return true;
}

bool QVString::isOnlyWhitespace()
{
    const unsigned char* p = bytesOf(this);
    if (p == nullptr || byteLength_ == 0) {
        return false;
    }
    for (int64_t i = 0; i < byteLength_; i++) {
        if (!isSpaceC(p[i])) {
            return false;
        }
    }
    return true;
}

bool QVString::isStartsWithWhitespace()
{
    const unsigned char* p = bytesOf(this);
    return p != nullptr && byteLength_ > 0 && isSpaceC(p[0]);
}

bool QVString::isEndsWithWhitespace()
{
    const unsigned char* p = bytesOf(this);
    return p != nullptr && byteLength_ > 0 && isSpaceC(p[byteLength_ - 1]);
}

bool QVString::isEndsWithNumber()
{
    const unsigned char* p = bytesOf(this);
    return p != nullptr && byteLength_ > 0 && isDigitC(p[byteLength_ - 1]);
}

bool QVString::isEndsWithNumberOrWhitespace()
{
    const unsigned char* p = bytesOf(this);
    return p != nullptr && byteLength_ > 0 &&
           (isDigitC(p[byteLength_ - 1]) || isSpaceC(p[byteLength_ - 1]));
}

bool QVString::isEndsWithNumberAndWhitespace()
{
    const unsigned char* p = bytesOf(this);
    return p != nullptr && byteLength_ >= 3 && isDigitC(p[byteLength_ - 2]) &&
           isSpaceC(p[byteLength_ - 1]);
}

bool QVString::isEndsWithWhitespaceMin(int n)
{
    const unsigned char* p = bytesOf(this);
    if (p == nullptr || n < 1 || n > byteLength_) {
        return false;
    }
    for (int64_t i = byteLength_ - n; i < byteLength_; i++) {
        if (!isSpaceC(p[i])) {
            return false;
        }
    }
    return true;
}

bool QVString::isHaveChar_FullWidth()
{
    if (buffer_ == nullptr || byteLength_ == 0) {
        return false;
    }
    int64_t characters = length();
    return characters > 0 && characters != byteLength_;
}

bool QVString::isHaveChar_FullWidthMore()
{
    if (buffer_ == nullptr) {
        return false;
    }
    int64_t characters = length();
    return characters < byteLength_ && byteLength_ - characters > byteLength_ / 3;
}

bool QVString::isStartsWithListNumber()
{
    const unsigned char* p = bytesOf(this);
    if (p == nullptr) {
        return false;
    }
    int64_t digits = 0;
    while (digits < byteLength_ && isDigitC(p[digits])) {
        digits++;
    }
    if (digits < 1 || digits > 3 || digits >= byteLength_) {
        return false;
    }
    return p[digits] == '(' || p[digits] == ')';
}

// --- Scripts ---

bool QVString::isHaveChar_Korean()
{
    return anyCodePoint(buffer_, isKorean);
}
bool QVString::isHaveChar_ChineseSimplified()
{
    return anyCodePoint(buffer_, isChinese);
}
bool QVString::isHaveChar_ChineseTraditional()
{
    return anyCodePoint(buffer_, isChinese);
}
bool QVString::isHaveChar_Japanese()
{
    return anyCodePoint(buffer_, isJapanese);
}
bool QVString::isHaveChar_French()
{
    return anyCodePoint(buffer_, isFrench);
}
bool QVString::isHaveChar_Spanish()
{
    return anyCodePoint(buffer_, isSpanish);
}
bool QVString::isHaveChar_Italian()
{
    return anyCodePoint(buffer_, isItalian);
}

// --- First word ---

QVString* QVString::getFirstWord()
{
    if (buffer_ == nullptr) {
        return nullptr;
    }
    const unsigned char* p = bytesOf(this);
    // The word is the bytes [0, end); it grows in the string itself, so no length can overflow.
    int64_t end = 0;
    int64_t offset = 0;
    int firstLength = 0;
    while (offset < byteLength_) {
        int charLength = utf8_look_for_table[p[offset]];
        // A sequence cut by the end of the text counts only the bytes that are there.
        if (charLength > byteLength_ - offset) {
            charLength = static_cast<int>(byteLength_ - offset);
        }
        bool first = offset == 0;
        if (first) {
            firstLength = charLength;
        }
        if (abs(charLength - firstLength) > 1) {
            break;
        }
        bool wide = p[offset] >= 0xE0 && p[offset] <= 0xFD;
        bool separator = memmem(kWordSeparators, sizeof kWordSeparators - 1, p + offset,
                                static_cast<size_t>(charLength)) != nullptr;
        if (wide || separator) {
            if (first) {
                end = charLength;
            }
            break;
        }
        offset += charLength;
        end = offset;
    }
    if (end == 0) {
        return nullptr;
    }
    return _QVString(static_cast<long>(end), buffer_);
}

// --- Free functions ---

uint32_t qv_decode_utf8(char const** cursor)
{
    if (cursor == nullptr || *cursor == nullptr) {
        return 0;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    unsigned char lead = p[0];
    if (lead == 0) {
        return 0;
    }
    int follow;
    uint32_t cp;
    if (lead < 0x80) {
        *cursor += 1;
        return lead;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
        follow = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        follow = 3;
        cp = lead & 0x07;
    } else {
        *cursor += 1;
        return 0;
    }
    for (int k = 1; k <= follow; k++) {
        if (p[k] == 0) {
            *cursor += 1;
            return 0;
        }
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    *cursor += follow + 1;
    return cp;
}

bool _qv_starts_with(char const* s, char const* prefix)
{
    if (s == nullptr || prefix == nullptr) {
        return false;
    }
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

bool isUTF8StringStartWithPresetChineseNumber(char const* s)
{
    static const char* const kPrefixes[18] = {"一", "二", "三", "四", "五", "六", "七", "八", "九",
                                              "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9"};
    static const char* const kSeparators[2] = {"、", ")"};
    if (s == nullptr) {
        return false;
    }
    for (const char* prefix : kPrefixes) {
        if (!_qv_starts_with(s, prefix)) {
            continue;
        }
        for (const char* separator : kSeparators) {
            if (_qv_starts_with(s + strlen(prefix), separator)) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// Numerals of list items, in the order they are tried.
const char* const kNumerals[149] = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "一", "二", "三", "四", "五",
    "六", "七", "八", "九", "十", "Ⅰ",  "Ⅱ",  "Ⅲ",  "Ⅳ",  "Ⅴ",  "Ⅵ",  "Ⅶ",  "Ⅷ",  "Ⅸ",  "Ⅹ",
    "a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",  "i",  "j",  "k",  "l",  "m",  "n",  "o",
    "p",  "q",  "r",  "s",  "t",  "u",  "v",  "w",  "x",  "y",  "z",  "A",  "B",  "C",  "D",
    "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",  "P",  "Q",  "R",  "S",
    "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "Ⓐ",  "Ⓑ",  "Ⓒ",  "Ⓓ",  "Ⓔ",  "Ⓕ",  "Ⓖ",  "Ⓗ",
    "Ⓘ",  "Ⓙ",  "Ⓚ",  "Ⓛ",  "Ⓜ",  "Ⓝ",  "Ⓞ",  "Ⓟ",  "Ⓠ",  "Ⓡ",  "Ⓢ",  "Ⓣ",  "Ⓤ",  "Ⓥ",  "Ⓦ",
    "Ⓧ",  "Ⓨ",  "Ⓩ",  "①",  "②",  "③",  "④",  "⑤",  "⑥",  "⑦",  "⑧",  "⑨",  "⑩",  "⒈",  "⒉",
    "⒊",  "⒋",  "⒌",  "⒍",  "⒎",  "⒏",  "⒐",  "⒑",  "⓵",  "⓶",  "⓷",  "⓸",  "⓹",  "⓺",  "⓻",
    "⓼",  "⓽",  "⓾",  "⑪",  "㈠", "㈡", "㈢", "㈣", "㈤", "㈥", "㈦", "㈧", "㈨", "㈩",
};

struct Framing {
    const char* open;
    const char* close;
};

// Opening and closing texts around a numeral, in the order they are tried.
const Framing kFramings[79] = {
    {"", ""},      {"", ")"},    {"", ">"},      {"", "]"},    {"", "】"},   {"", "）"},
    {"", "、"},    {"", "—"},    {"(", ")"},     {"<", ">"},   {"[", "]"},   {"{", "}"},
    {"【", "】"},  {"（", "）"}, {"—", "—"},     {"「", "」"}, {"『", "』"}, {"〔", "〕"},
    {"［", "］"},  {"｛", "｝"}, {"《", "》"},   {"〈", "〉"}, {"＜", "＞"}, {"〖", "〗"},
    {"〘", "〙"},  {"〚", "〛"}, {"", "."},      {"", "、"},   {"", "．"},   {"→", ""},
    {"•", ""},     {"●", ""},    {"■", ""},      {"▶", ""},    {"⊚", ""},    {"☆", ""},
    {"☆", ""},     {"★", ""},    {"✱", ""},      {"✴", ""},    {"❉", ""},    {"※", ""},
    {"§", ""},     {"➽", ""},    {"模板", ""},   {"范文", ""}, {"作文", ""}, {"例子", ""},
    {"示例", ""},  {"参考", ""}, {"样式", ""},   {"情况", ""}, {"表格", ""}, {"表", ""},
    {"图片", ""},  {"图形", ""}, {"图", ""},     {"", "是"},   {"", "要"},   {"问题", ""},
    {"Table", ""}, {"Step", ""}, {"Figure", ""}, {"步骤", ""}, {"趋势", ""}, {"第", "页"},
    {"第", "章"},  {"第", "次"}, {"第", "条"},   {"第", "款"}, {"第", "节"}, {"第", "篇"},
    {"第", "天"},  {"第", "周"}, {"第", "月"},   {"第", "年"}, {"第", "步"}, {"第", "部分"},
    {"第", "部"},
};

// Families of numerals worth 1 to 10 by their place.
const char* const kNumeralFamilies[6][10] = {
    {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"},
    {"Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "Ⅵ", "Ⅶ", "Ⅷ", "Ⅸ", "Ⅹ"},
    {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩"},
    {"⒈", "⒉", "⒊", "⒋", "⒌", "⒍", "⒎", "⒏", "⒐", "⒑"},
    {"⓵", "⓶", "⓷", "⓸", "⓹", "⓺", "⓻", "⓼", "⓽", "⓾"},
    {"㈠", "㈡", "㈢", "㈣", "㈤", "㈥", "㈦", "㈧", "㈨", "㈩"},
};

// The room of a caller's buffer of `size` bytes: none below one byte.
size_t roomOf(int size)
{
    return size > 0 ? static_cast<size_t>(size) : 0;
}

} // namespace

bool _qv_find_ordered_prefix(char const* s, char* prefixOut, int prefixSize, char* numberOut,
                             int numberSize)
{
    if (s == nullptr) {
        return false;
    }
    // Matching the three texts in turn is the same as matching their concatenation, without a
    // buffer to build it in.
    for (const Framing& framing : kFramings) {
        if (!_qv_starts_with(s, framing.open)) {
            continue;
        }
        const char* afterOpen = s + strlen(framing.open);
        for (const char* numeral : kNumerals) {
            if (!_qv_starts_with(afterOpen, numeral)) {
                continue;
            }
            if (!_qv_starts_with(afterOpen + strlen(numeral), framing.close)) {
                continue;
            }
            const std::string prefix = std::string(framing.open) + numeral + framing.close;
            qv_utf8_copy(prefixOut, roomOf(prefixSize), prefix.c_str());
            qv_utf8_copy(numberOut, roomOf(numberSize), numeral);
            return true;
        }
    }
    return false;
}

int _qv_convert_number(char const* numeral)
{
    if (numeral == nullptr || numeral[0] == 0) {
        return -1;
    }
    if (isDigitC(static_cast<unsigned char>(numeral[0]))) {
        // atoi without its overflow: digits beyond any list number saturate.
        long value = 0;
        for (const char* p = numeral; isDigitC(static_cast<unsigned char>(*p)); p++) {
            value = value * 10 + (*p - '0');
            if (value > 2147483647L) {
                return 2147483647;
            }
        }
        return static_cast<int>(value);
    }
    for (const auto& family : kNumeralFamilies) {
        for (int i = 0; i < 10; i++) {
            if (strcmp(numeral, family[i]) == 0) {
                return i + 1;
            }
        }
    }
    if (numeral[1] == 0) {
        char c = numeral[0];
        if (c >= 'a' && c <= 'z') {
            return c - 'a' + 1;
        }
        if (c >= 'A' && c <= 'Z') {
            return c - 'A' + 1;
        }
    }
    return -1;
}
