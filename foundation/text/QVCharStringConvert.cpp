// Conversions between UTF-8 and wide (UTF-32) strings.
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVUTF8.h"

namespace {

// The iconv calls below name UTF-32LE and count four bytes per unit, so a 16-bit wchar_t would be
// misread.
static_assert(sizeof(wchar_t) == 4, "wide strings are UTF-32 here");

// Runs one whole iconv conversion; false on any failure, which is logged when `report` is set.
bool convertWithIconv(const char* to, const char* from, const char* input, size_t inputSize,
                      char* output, size_t outputSize, size_t* produced, bool report)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        if (report) {
            QVLogSystemError("iconv_open 失败");
        }
        return false;
    }
    char* in = const_cast<char*>(input);
    size_t inLeft = inputSize;
    char* out = output;
    size_t outLeft = outputSize;
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    // Leftover input counts as failure too, so a caller never takes a partly converted text for a
    // whole one.
    const bool ok = result != static_cast<size_t>(-1) && inLeft == 0;
    if (!ok && report) {
        QVLogSystemError("iconv 转换失败");
    }
    iconv_close(converter);
    *produced = outputSize - outLeft;
    return ok;
}

// Shrinks a block to size bytes, keeping the larger one when that fails.
template <typename T> T* shrink(T* block, size_t size)
{
    // A failed realloc leaves the old block allocated and unchanged; a successful one may move it,
    // so callers must go on with the returned pointer.
    void* smaller = std::realloc(block, size);
    return smaller ? static_cast<T*>(smaller) : block;
}

size_t utf8SizeOf(unsigned long cp)
{
    // One byte carries 7 bits, two carry 11 and three carry 16. U+20AC lies between 0x800 and
    // 0x10000 and takes 3. Values past 0x10FFFF must be refused beforehand.
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

} // namespace

// Converts exactly count units, not stopping at a 0 unit. The caller frees the malloc block; null
// input, a zero count and failed conversions give nullptr.
char* qv_utf8_from_wchar_ICONV(const wchar_t* s, unsigned long count)
{
    if (!s || count == 0 || count > (ULONG_MAX - 1) / 4) {
        return nullptr;
    }
    // A unit needs at most four UTF-8 bytes, so 3 units get 13. iconv is offered one byte less,
    // which keeps room for the NUL.
    const size_t size = static_cast<size_t>(count) * 4 + 1;
    char* block = static_cast<char*>(std::malloc(size));
    if (!block) {
        return nullptr;
    }
    size_t produced = 0;
    if (!convertWithIconv("UTF-8", "UTF-32LE", reinterpret_cast<const char*>(s),
                          static_cast<size_t>(count) * 4, block, size - 1, &produced, true)) {
        std::free(block);
        return nullptr;
    }
    block[produced] = '\0';
    return shrink(block, produced + 1);
}

wchar_t* qv_wchar_from_utf8_ICONV(const char* s)
{
    if (!s) {
        return nullptr;
    }
    const size_t length = std::strlen(s);
    if (length > (SIZE_MAX - 4) / 4) {
        return nullptr;
    }
    // Each input byte yields at most one 4-byte unit: "abc" gets 16 bytes, of which iconv may fill
    // 12 and the last 4 hold the 0 unit.
    const size_t size = length * 4 + 4;
    wchar_t* block = static_cast<wchar_t*>(std::calloc(size, 1));
    if (!block) {
        return nullptr;
    }
    // Empty text is a valid result here, and calloc has already written its 0 unit.
    if (length == 0) {
        return block;
    }
    size_t produced = 0;
    if (!convertWithIconv("UTF-32LE", "UTF-8", s, length, reinterpret_cast<char*>(block), size - 4,
                          &produced, false)) {
        std::free(block);
        return nullptr;
    }
    // produced counts bytes, while the index counts units.
    block[produced / 4] = 0;
    return block;
}

// Returns 0 on success, -1 for missing input or a value UTF-8 can't carry, and -2 when out is
// full. With a null out it only measures. written is updated after each character, so it stays
// valid after a failure.
int qv_utf8_from_wchar_ex(const wchar_t* s, unsigned long count, char* out, unsigned long outSize,
                          int, unsigned long* written)
{
    if (written) {
        *written = 0;
    }
    if (!s || count == 0) {
        return -1;
    }
    unsigned long used = 0;
    for (unsigned long i = 0; i < count; ++i) {
        const unsigned long cp = static_cast<uint32_t>(s[i]);
        // The cast to uint32_t turns a negative unit into a huge value, which this range check
        // also refuses.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return -1;
        }
        const size_t size = utf8SizeOf(cp);
        if (out) {
            // used never exceeds outSize, so the subtraction can't wrap. With 2 of 4 bytes used, a
            // 3-byte character returns -2 and nothing of it is written.
            if (size > outSize - used) {
                return -2;
            }
            char* target = out + used;
            size_t room = size;
            codepoint_write(static_cast<unicode_t>(cp), &target, &room);
        }
        used += size;
        if (written) {
            *written = used;
        }
    }
    // Output that fills out exactly gets no NUL here, so callers terminate at written themselves.
    if (out && used < outSize) {
        out[used] = '\0';
    }
    return 0;
}

char* qv_utf8_from_wchar(const wchar_t* s, unsigned long count)
{
    if (!s || count == 0 || count > (ULONG_MAX - 1) / 4) {
        return nullptr;
    }
    // Room for the worst case, so the -2 result can't occur below.
    const unsigned long size = count * 4 + 1;
    char* block = static_cast<char*>(std::malloc(size));
    if (!block) {
        return nullptr;
    }
    unsigned long written = 0;
    if (qv_utf8_from_wchar_ex(s, count, block, size, 0, &written) != 0) {
        std::free(block);
        return nullptr;
    }
    block[written] = '\0';
    return shrink(block, written + 1);
}

wchar_t* qv_wchar_from_utf8(const char* s)
{
    if (!s) {
        return nullptr;
    }
    const size_t length = std::strlen(s);
    // At most one unit per byte, plus the 0 unit.
    wchar_t* block = static_cast<wchar_t*>(std::calloc(length + 1, sizeof(wchar_t)));
    if (!block) {
        return nullptr;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    size_t units = 0;
    while (*p) {
        const unsigned char lead = *p;
        size_t size;
        unsigned long cp;
        if (lead < 0x80) {
            size = 1;
            cp = lead;
        } else if (lead < 0xC0 || lead > 0xF7) {
            // Continuation bytes 0x80 to 0xBF can't start a character, and leads above 0xF7 have
            // no length here.
            std::free(block);
            return nullptr;
        } else {
            size = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            // The mask keeps the payload bits of the lead. E2 82 AC starts as 2, becomes 0x82,
            // then 0x20AC.
            cp = lead & (lead < 0xE0 ? 0x1F : lead < 0xF0 ? 0x0F : 0x07);
            for (size_t i = 1; i < size; ++i) {
                // The bits of continuation bytes are taken as they come, but the NUL ends the
                // text: a cut sequence is refused rather than read past.
                if (p[i] == 0) {
                    std::free(block);
                    return nullptr;
                }
                cp = (cp << 6) | (p[i] & 0x3F);
            }
        }
        if (size == 4) {
            // Four bytes become two units, still within one unit per byte. For U+1F600, v is
            // 0xF600, giving 0xD83D and 0xDE00.
            const unsigned long v = cp - 0x10000;
            block[units++] = static_cast<wchar_t>(0xD800 + ((v >> 10) & 0x3FF));
            block[units++] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        } else {
            block[units++] = static_cast<wchar_t>(cp);
        }
        p += size;
    }
    return block;
}

char* qv_utf8_from_wchar_POSIX(const wchar_t* s, unsigned long max)
{
    if (!s) {
        return nullptr;
    }
    const size_t count = std::wcslen(s);
    // max limits the bytes before the NUL, which gets its own extra byte.
    const unsigned long limit = max < count * 4 ? max : count * 4;
    char* block = static_cast<char*>(std::calloc(limit + 1, 1));
    if (!block) {
        return nullptr;
    }
    // Without this exit an empty string would reach the converter with count 0 and come back as a
    // failure.
    if (limit == 0) {
        return block;
    }
    unsigned long written = 0;
    const int result = qv_utf8_from_wchar_ex(s, count, block, limit, 0, &written);
    // Only -1 is fatal. A -2 means the text was cut at a whole character: two 3-byte characters
    // with max 4 keep 3 bytes.
    if (result == -1) {
        std::free(block);
        return nullptr;
    }
    block[written] = '\0';
    return block;
}

wchar_t* qv_wchar_from_utf8_POSIX(const char* s)
{
    if (!s) {
        return nullptr;
    }
    const size_t length = std::strlen(s);
    wchar_t* block = static_cast<wchar_t*>(std::calloc(length + 1, sizeof(wchar_t)));
    if (!block) {
        return nullptr;
    }
    size_t units = 0;
    size_t position = 0;
    while (position < length) {
        unicode_t cp = 0;
        const size_t used = codepoint_read(s + position, length - position, &cp);
        // U+FFFD from the decoder means invalid input unless the text really holds it.
        if (cp == 0xFFFD && !(used == 3 && std::memcmp(s + position, "\xEF\xBF\xBD", 3) == 0)) {
            std::free(block);
            return nullptr;
        }
        // Each decoded value takes a single unit, with no splitting into surrogate pairs as in
        // qv_wchar_from_utf8.
        block[units++] = static_cast<wchar_t>(cp);
        position += used;
    }
    return block;
}

// Ignores its arguments and reports failure with nullptr, as does its counterpart below.
char* qv_utf8_from_wchar_Windows(const wchar_t*, unsigned long)
{
    return nullptr;
}

wchar_t* qv_wchar_from_utf8_Windows(const char*)
{
    return nullptr;
}

FILE* qv_fopen_utf8(const char* path, const char* mode)
{
    // The path bytes go to the system unchanged, here and in the wrappers below.
    return std::fopen(path, mode);
}

int qv_delete_utf8(const char* path)
{
    return unlink(path);
}

int qv_unlink_utf8(const char* path)
{
    return unlink(path);
}

int qv_access_utf8(const char* path, int mode)
{
    return access(path, mode);
}

int qv_stat_utf8(const char* path, struct stat* info)
{
    return stat(path, info);
}

int qv_rename_utf8(const char* from, const char* to)
{
    return std::rename(from, to);
}
