// The character-set guess of the text tool: marks, UTF-16 pattern, UTF-8, then the detector
// with its single-byte Latin guesses checked against Central-European alphabets.
#include "docx/writers/text2docx/QVText2DocxTextEncoding.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "foundation/text/QVString2Encoding.h"

namespace {

// A UTF-16 sample shows a zero on one side in at least this share of its code units ...
constexpr size_t kUTF16ZeroShare = 4; // one unit in 4
// ... and at most this share of that number on the other side.
constexpr size_t kUTF16OtherSideShare = 8; // one in 8
constexpr char32_t kUndefined = 0xFFFFFFFF;

using Table = std::array<char32_t, 256>;

std::string upper(std::string name)
{
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return name;
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

std::string byteOrderMark(const unsigned char* b, size_t n)
{
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) {
        return "UTF-32LE";
    }
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
        return "UTF-32BE";
    }
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        return "UTF-8";
    }
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        return "UTF-16LE";
    }
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        return "UTF-16BE";
    }
    return "";
}

std::string utf16Pattern(const unsigned char* b, size_t n)
{
    const size_t units = n / 2;
    if (units < 2) {
        return "";
    }
    size_t zerosHigh = 0; // big-endian: the first byte of a unit
    size_t zerosLow = 0;
    for (size_t i = 0; i + 1 < n; i += 2) {
        zerosHigh += b[i] == 0 ? 1 : 0;
        zerosLow += b[i + 1] == 0 ? 1 : 0;
    }
    if (zerosHigh * kUTF16ZeroShare >= units && zerosLow * kUTF16OtherSideShare <= zerosHigh) {
        return "UTF-16BE";
    }
    if (zerosLow * kUTF16ZeroShare >= units && zerosHigh * kUTF16OtherSideShare <= zerosLow) {
        return "UTF-16LE";
    }
    return "";
}

// Valid UTF-8 throughout; a sequence cut by the end of a full sample counts as valid.
bool isUTF8(const unsigned char* b, size_t n, bool sampleIsFull)
{
    size_t i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t min = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2, min = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, min = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + length > n) {
            return sampleIsFull;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// What each byte of a single-byte character set decodes to; kUndefined where iconv refuses.
bool decodeTable(const std::string& name, Table& table)
{
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    for (size_t byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[8] = {};
        char* inPtr = &in;
        size_t inLeft = 1;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
        table[byte] = ok && outLeft == sizeof out - 4
                          ? static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                                  (static_cast<uint32_t>(out[3]) << 24))
                          : kUndefined;
    }
    iconv_close(cd);
    return true;
}

// Letters of the Latin script: the ones these character sets can hold.
bool isLatinLetter(char32_t cp)
{
    return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
           (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) ||
           (cp >= 0x1E00 && cp <= 0x1EFF);
}

struct Fit {
    bool clean = true; // no control and no symbol inside a word
    std::vector<char32_t> letters;
};

Fit fitOf(const Table& table, const unsigned char* b, size_t n)
{
    Fit fit;
    auto letterAt = [&](size_t i) {
        return b[i] < 0x80 ? isLatinLetter(b[i]) : isLatinLetter(table[b[i]]);
    };
    for (size_t i = 0; i < n && fit.clean; ++i) {
        if (b[i] < 0x80) {
            continue;
        }
        const char32_t cp = table[b[i]];
        if (cp == kUndefined || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            fit.clean = false;
        } else if (isLatinLetter(cp)) {
            bool seen = false;
            for (char32_t l : fit.letters) {
                seen = seen || l == cp;
            }
            if (!seen) {
                fit.letters.push_back(cp);
            }
        } else if ((i > 0 && letterAt(i - 1)) || (i + 1 < n && letterAt(i + 1))) {
            fit.clean = false;
        }
    }
    return fit;
}

std::vector<char32_t> codePoints(const char* utf8)
{
    std::vector<char32_t> result;
    for (auto* p = reinterpret_cast<const unsigned char*>(utf8); *p != 0;) {
        if (*p < 0x80) {
            result.push_back(*p++);
        } else if (*p < 0xE0) {
            result.push_back(static_cast<char32_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)));
            p += 2;
        } else {
            result.push_back(static_cast<char32_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) |
                                                   (p[2] & 0x3F)));
            p += 3;
        }
    }
    return result;
}

// The letters beyond ASCII of the languages these two character sets are made for, and
// German's, which both sets hold and Central-European texts borrow. A text may mix two of these
// languages (a name, a quotation); letters from more than two are a text in another set.
bool withinTwoAlphabets(const std::vector<char32_t>& letters)
{
    static const char* const kAlphabets[] = {
        "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ",                 // Polish
        "áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ",     // Czech
        "áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ", // Slovak
        "áéíóöőúüűÁÉÍÓÖŐÚÜŰ",                 // Hungarian
        "čćđšžČĆĐŠŽ",                         // Slovene, Croatian, Bosnian, Serbian
        "ăâîşţșțĂÂÎŞŢȘȚ",                     // Romanian
        "äöüßÄÖÜ",                            // German
    };
    constexpr size_t kCount = sizeof kAlphabets / sizeof kAlphabets[0];
    std::vector<std::vector<char32_t>> sets;
    for (const char* alphabet : kAlphabets) {
        sets.push_back(codePoints(alphabet));
    }
    auto within = [&](char32_t letter, size_t a, size_t b) {
        for (size_t set : {a, b}) {
            for (char32_t s : sets[set]) {
                if (s == letter) {
                    return true;
                }
            }
        }
        return false;
    };
    for (size_t a = 0; a < kCount; ++a) {
        for (size_t b = a; b < kCount; ++b) {
            bool all = true;
            for (char32_t l : letters) {
                all = all && within(l, a, b);
            }
            if (all) {
                return true;
            }
        }
    }
    return false;
}

// The first Central-European set whose letters fit the sample, or "".
std::string centralEuropeanFit(const unsigned char* b, size_t n)
{
    for (const char* name : {"ISO-8859-2", "WINDOWS-1250"}) {
        Table table{};
        if (!decodeTable(name, table)) {
            continue;
        }
        const Fit fit = fitOf(table, b, n);
        if (fit.clean && withinTwoAlphabets(fit.letters)) {
            return name;
        }
    }
    return "";
}

bool isClean(const std::string& name, const unsigned char* b, size_t n)
{
    Table table{};
    return decodeTable(name, table) && fitOf(table, b, n).clean;
}

// A single-byte Latin guess checked against the Central-European sets.
std::string checkLatinGuess(const std::string& guess, const unsigned char* b, size_t n)
{
    if (guess == "ISO-8859-2" || guess == "WINDOWS-1250") {
        const std::string other = guess == "ISO-8859-2" ? "WINDOWS-1250" : "ISO-8859-2";
        return !isClean(guess, b, n) && isClean(other, b, n) ? other : guess;
    }
    // Sets that short Central-European texts are often taken for.
    const bool oftenMistaken = isOneOf(guess, {"WINDOWS-1257", "ISO-8859-13", "ISO-8859-4",
                                               "ISO-8859-16", "WINDOWS-1258", "IBM852"});
    const bool latin =
        oftenMistaken || isOneOf(guess, {"WINDOWS-1252", "ISO-8859-1", "ISO-8859-15", "ISO-8859-3",
                                         "ISO-8859-9", "WINDOWS-1254", "ISO-8859-10"});
    if (!latin || (!oftenMistaken && isClean(guess, b, n))) {
        return guess;
    }
    const std::string fit = centralEuropeanFit(b, n);
    return fit.empty() ? guess : fit;
}

} // namespace

std::string QVText2DocxTextEncoding::GuessSample(const unsigned char* bytes, size_t size,
                                                 const char* detectorName)
{
    if (bytes == nullptr || size == 0) {
        return "";
    }
    std::string name = byteOrderMark(bytes, size);
    if (name.empty()) {
        name = utf16Pattern(bytes, size);
    }
    if (name.empty() && isUTF8(bytes, size, size >= kSampleBytes)) {
        name = "UTF-8";
    }
    if (!name.empty()) {
        return name;
    }
    if (detectorName == nullptr || detectorName[0] == '\0') {
        return "";
    }
    const std::string guess = upper(detectorName);
    if (guess == "SHIFT_JIS" || guess == "SJIS") {
        return "CP932";
    }
    return checkLatinGuess(guess, bytes, size);
}

std::string QVText2DocxTextEncoding::GuessFile(FILE* file)
{
    if (file == nullptr) {
        return "";
    }
    std::vector<unsigned char> sample(kSampleBytes);
    rewind(file);
    sample.resize(fread(sample.data(), 1, sample.size(), file));
    if (sample.empty()) {
        return "";
    }
    // The detector is asked only when the bytes themselves do not tell.
    std::string name = GuessSample(sample.data(), sample.size(), nullptr);
    if (name.empty()) {
        name = GuessSample(sample.data(), sample.size(), QVStringDetectEncodeFile(file));
    }
    rewind(file);
    return name;
}

bool QVText2DocxTextEncoding::IsKnown(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    iconv_close(cd);
    return true;
}

bool QVText2DocxTextEncoding::IsUTF8(const std::string& name)
{
    const std::string n = upper(name);
    return n == "UTF-8" || n == "UTF8" || n == "ASCII" || n == "US-ASCII";
}
