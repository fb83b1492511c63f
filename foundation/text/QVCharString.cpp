// Code points, character buffers in place, safe file names and random names.
#include "foundation/text/QVCharString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "foundation/files/QVSafeFileName.h"

namespace {

// White space and case of the "C" locale, whatever the process locale is.
inline bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

char* findPart(char* hay, const char* needle, bool ignoreCase)
{
    return ignoreCase ? const_cast<char*>(qv_strcasestr(hay, needle)) : std::strstr(hay, needle);
}

// The end of a copy of room bytes of text, which is longer: room, unless the character there
// began before it, then where that character begins. A UTF-8 character has at most three
// continuation bytes; a run of them with no lead byte in reach is no character.
size_t wholeCharacterEnd(const char* text, size_t room)
{
    const auto sizeAt = [text](size_t i) {
        return qv_enc_get_utf8_size(static_cast<unsigned char>(text[i]));
    };
    if (sizeAt(room) != -1) {
        return room;
    }
    for (size_t back = 1; back <= 3 && back <= room; ++back) {
        const int size = sizeAt(room - back);
        if (size != -1) {
            return size > static_cast<int>(back) ? room - back : room;
        }
    }
    return room;
}

std::mt19937& threadGenerator()
{
    thread_local std::mt19937 generator = [] {
        uint32_t words[8] = {};
        bool seeded = false;
        if (FILE* device = std::fopen("/dev/urandom", "rb")) {
            seeded = std::fread(words, sizeof words, 1, device) == 1;
            std::fclose(device);
        }
        if (!seeded) {
            std::random_device fallback;
            for (uint32_t& word : words) {
                word = fallback();
            }
        }
        std::seed_seq sequence(std::begin(words), std::end(words));
        return std::mt19937(sequence);
    }();
    return generator;
}

const char kAlphabet62[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char kAlphabet36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

int qv_enc_unicode_to_utf8_one(unsigned long cp, unsigned char* out, int outSize)
{
    if (!out || outSize < 6) {
        return 0;
    }
    int length;
    unsigned char leadBits;
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    } else if (cp <= 0x7FF) {
        length = 2;
        leadBits = 0xC0;
    } else if (cp <= 0xFFFF) {
        length = 3;
        leadBits = 0xE0;
    } else if (cp <= 0x1FFFFF) {
        length = 4;
        leadBits = 0xF0;
    } else if (cp <= 0x3FFFFFF) {
        length = 5;
        leadBits = 0xF8;
    } else if (cp <= 0x7FFFFFFF) {
        length = 6;
        leadBits = 0xFC;
    } else {
        return 0;
    }
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    out[0] = static_cast<unsigned char>(leadBits | cp);
    return length;
}

int qv_enc_get_utf8_size(unsigned char lead)
{
    if (lead < 0x80) {
        return 0;
    }
    if (lead < 0xC0) {
        return -1;
    }
    if (lead < 0xE0) {
        return 2;
    }
    if (lead < 0xF0) {
        return 3;
    }
    if (lead < 0xF8) {
        return 4;
    }
    if (lead < 0xFC) {
        return 5;
    }
    return 6;
}

int qv_enc_utf8_to_unicode_one(const unsigned char* in, unsigned long* cp)
{
    if (!in || !cp) {
        return 0;
    }
    *cp = 0;
    const int size = qv_enc_get_utf8_size(in[0]);
    if (size == 0) {
        *cp = in[0];
        return 1;
    }
    if (size < 0) {
        return 0;
    }
    static const unsigned char leadMask[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    unsigned long value = in[0] & leadMask[size];
    for (int i = 1; i < size; ++i) {
        if ((in[i] & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (in[i] & 0x3F);
    }
    *cp = value;
    return size;
}

bool QVStringIsUTF8Chars(const char* s)
{
    if (!s) {
        return false;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        const unsigned char lead = *p++;
        int following;
        if (lead < 0x80) {
            following = 0;
        } else if (lead < 0xC0) {
            return false;
        } else if (lead < 0xE0) {
            following = 1;
        } else if (lead < 0xF0) {
            following = 2;
        } else if (lead < 0xF8) {
            following = 3;
        } else if (lead == 0xFC || lead == 0xFD) {
            following = 5;
        } else {
            following = 4; // 0xF8-0xFB, 0xFE, 0xFF
        }
        for (int i = 0; i < following; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                return false; // the NUL included: a cut sequence
            }
        }
    }
    return true;
}

void qv_chars_replace_backslashes_with_slashes(char* s)
{
    for (; s && *s; ++s) {
        if (*s == '\\') {
            *s = '/';
        }
    }
}

void qv_chars_to_lower(char* s)
{
    for (; s && *s; ++s) {
        *s = asciiLower(*s);
    }
}

char* qv_trim_right(char* s)
{
    if (!s) {
        return s;
    }
    size_t length = std::strlen(s);
    while (length > 0 && isAsciiSpace(s[length - 1])) {
        --length;
    }
    s[length] = '\0';
    return s;
}

char* qv_trim_left(char* s)
{
    if (!s) {
        return s;
    }
    size_t start = 0;
    while (isAsciiSpace(s[start])) {
        ++start;
    }
    if (start > 0) {
        std::memmove(s, s + start, std::strlen(s + start) + 1);
    }
    return s;
}

char* qv_trim(char* s)
{
    return qv_trim_left(qv_trim_right(s));
}

char* qv_trim_all(char* s)
{
    if (!s) {
        return s;
    }
    char* out = s;
    for (const char* in = s; *in; ++in) {
        if (!isAsciiSpace(*in)) {
            *out++ = *in;
        }
    }
    *out = '\0';
    return s;
}

const char* qv_strcasestr(const char* hay, const char* needle)
{
    if (!hay || !needle) {
        return nullptr;
    }
    if (!*needle) {
        return hay;
    }
    for (; *hay; ++hay) {
        size_t i = 0;
        while (needle[i] && hay[i] && asciiLower(hay[i]) == asciiLower(needle[i])) {
            ++i;
        }
        if (!needle[i]) {
            return hay;
        }
    }
    return nullptr;
}

bool qv_replace_substring(char* s, const char* pattern, const char* with, bool ignoreCase)
{
    if (!s || !pattern || !*s || !*pattern) {
        return false;
    }
    if (!with) {
        with = "";
    }
    const size_t patternLength = std::strlen(pattern);
    const size_t withLength = std::strlen(with);
    bool changed = false;
    char* position = s;
    while (char* found = findPart(position, pattern, ignoreCase)) {
        char* tail = found + patternLength;
        std::memmove(found + withLength, tail, std::strlen(tail) + 1);
        std::memcpy(found, with, withLength);
        // With an empty replacement the search restarts at the same place, so an occurrence
        // that closing up brings there goes too.
        position = found + withLength;
        changed = true;
    }
    return changed;
}

bool qv_remove_substring(char* s, const char* part, bool ignoreCase)
{
    if (!s || !part || !*s || !*part) {
        return false;
    }
    const size_t partLength = std::strlen(part);
    bool changed = false;
    char* position = s;
    while (char* found = findPart(position, part, ignoreCase)) {
        char* tail = found + partLength;
        std::memmove(found, tail, std::strlen(tail) + 1);
        changed = true;
        if (!*found) {
            break;
        }
        position = found + 1;
    }
    return changed;
}

bool qv_remove_substrings(char* s, const char** parts, int count, bool ignoreCase)
{
    if (!s || !parts || !*s || count <= 0) {
        return false;
    }
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        if (parts[i] && *parts[i] && qv_remove_substring(s, parts[i], ignoreCase)) {
            changed = true;
        }
    }
    return changed;
}

bool qv_utf8_copy(char* out, size_t outSize, const char* text)
{
    return qv_utf8_copy_n(out, outSize, text, SIZE_MAX);
}

bool qv_utf8_copy_n(char* out, size_t outSize, const char* text, size_t textSize)
{
    if (out == nullptr || outSize == 0) {
        return false;
    }
    const size_t length = text != nullptr ? strnlen(text, textSize) : 0;
    const size_t count = length < outSize ? length : wholeCharacterEnd(text, outSize - 1);
    if (count > 0) {
        std::memcpy(out, text, count);
    }
    out[count] = '\0';
    return count == length;
}

unsigned long qv_utf8_strtolower(const char* s, char* out, unsigned long outSize)
{
    if (!out || outSize == 0) {
        return 0;
    }
    if (!s) {
        out[0] = '\0';
        return 0;
    }
    unsigned long written = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        const unsigned char lead = *p;
        size_t size = 1;
        if (lead >= 0xC0 && lead <= 0xDF) {
            size = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            size = 3;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            size = 4;
        }
        size = strnlen(reinterpret_cast<const char*>(p), size); // a sequence cut by the NUL
        // Stop cleanly before a character that does not fit with the NUL.
        if (size > outSize - 1 - written) {
            break;
        }
        if (size == 1) {
            out[written] = asciiLower(static_cast<char>(lead));
        } else {
            std::memcpy(out + written, p, size);
        }
        written += size;
        p += size;
    }
    out[written] = '\0';
    return written;
}

unsigned long qv_utf8_last_filename(const char* path, char* out, unsigned long outSize)
{
    if (!out || outSize == 0) {
        return 0;
    }
    if (!path) {
        out[0] = '\0';
        return 0;
    }
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    static const char kInvalid[] = "invalid_name";
    if (!*name) {
        qv_utf8_copy(out, outSize, kInvalid);
        return std::strlen(out);
    }
    // The component's bytes follow the one rule for names in file names.
    const size_t written = QVMakeSafeFileName(name, nullptr, out, outSize);
    if (written == 0 || std::strspn(out, "_") == written) {
        qv_utf8_copy(out, outSize, kInvalid);
        return std::strlen(out);
    }
    return written;
}

void qv_generate_random_string(char* out, int len, const char* alphabet)
{
    if (!out || len <= 0) {
        return;
    }
    const size_t size = alphabet ? std::strlen(alphabet) : 0;
    if (size == 0) {
        out[0] = '\0';
        return;
    }
    std::uniform_int_distribution<size_t> pick(0, size - 1);
    std::mt19937& generator = threadGenerator();
    for (int i = 0; i < len; ++i) {
        out[i] = alphabet[pick(generator)];
    }
    out[len] = '\0';
}

void qv_get_rand_str(char* out, int len)
{
    qv_generate_random_string(out, len, kAlphabet62);
}

void qv_path_get_rand_str(char* out, int len)
{
    qv_generate_random_string(out, len, kAlphabet36);
}

void qv_genRandomString(char* out, int len)
{
    if (!out || len <= 0) {
        return;
    }
    for (int i = 0; i < len - 1; ++i) {
        switch (std::rand() % 3) {
        case 2:
            out[i] = static_cast<char>('0' + std::rand() % 10);
            break;
        case 1:
            out[i] = static_cast<char>('a' + std::rand() % 26);
            break;
        default:
            out[i] = static_cast<char>('A' + std::rand() % 26);
            break;
        }
    }
    out[len - 1] = '\0';
}
