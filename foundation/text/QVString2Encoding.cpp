#include "foundation/text/QVString2Encoding.h"

#include <errno.h>
#include <iconv.h>
#include <uchardet/uchardet.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "foundation/core/QVLog.h"

const QVCharSetEncodingName UchardetQVCStringEncodingArray[42] = {
    {"GB18030", 0x632},
    {"GB2312", 0x630},
    {"x-euc-tw", 0x931},
    {"EUC-KR", 0x940},
    {"EUC-JP", 0x920},
    {"ISO-2022-JP", 0x820},
    {"ISO-8859-2", 0x202},
    {"UTF-8", 0x8000100},
    {"UTF8", 0x8000100},
    {"windows-1250", 0x501},
    {"windows-1251", 0x502},
    {"windows-1252", 0x500},
    {"windows-1253", 0x503},
    {"Big5", 0xA03},
    {"EUC-KR", 0x940},
    {"EUCKR", 0x940},
    {"x-euc-tw", 0x931},
    {"EUCTW", 0x931},
    {"HZ-GB-2312", 0xA05},
    {"x-mac-cyrillic", 0x7},
    {"KOI8-R", 0xA02},
    {"ISO-2022-CN", 0x830},
    {"ISO-2022-KR", 0x840},
    {"ISO-8859-5", 0x205},
    {"ISO-8859-7", 0x207},
    {"ISO-8859-8", 0x208},
    {"ISO-8859-8-I", 0x208},
    {"TIS-620", 0x41D},
    {"windows-1255", 0x505},
    {"x-mac-hebrew", 0x5},
    {"Shift_JIS", 0xA01},
    {"SJIS", 0xA01},
    {"IBM855", 0x413},
    {"IBM866", 0x41B},
    {"UTF16", 0x100},
    {"UTF-16", 0x100},
    {"UTF-16BE", 0x10000100},
    {"UTF-16LE", 0x14000100},
    {"UTF-32BE", 0x18000100},
    {"UTF-32LE", 0x1C000100},
    {"X-ISO-10646-UCS-4-2143", 0xC000100},
    {"X-ISO-10646-UCS-4-3412", 0xC000100},
};

namespace {

// An iconv converter closed with its owner on every way out.
struct IconvCloser {
    void operator()(void* converter) const noexcept
    {
        iconv_close(static_cast<iconv_t>(converter));
    }
};
using IconvOwner = std::unique_ptr<void, IconvCloser>;

// iconv_open's converter from one encoding to another; empty when iconv_open failed.
IconvOwner openConverter(const char* to, const char* from)
{
    const iconv_t converter = iconv_open(to, from);
    return IconvOwner(converter == reinterpret_cast<iconv_t>(-1) ? nullptr : converter);
}

// Bytes of a file that detection looks at.
constexpr size_t kDetectionWindow = 2048;
// Short texts are repeated into a window of this size, as detection needs some bulk.
constexpr size_t kShortTextWindow = 512;
// Wide text kept in machine order, without a byte order mark.
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
const char kWideEncoding[] = "UTF-32BE";
#else
const char kWideEncoding[] = "UTF-32LE";
#endif

// Names answered to callers stay valid for the life of the process without keeping detectors.
const char* internName(const char* name)
{
    static std::mutex mutex;
    static std::set<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    return names.insert(name).first->c_str();
}

// ASCII-only case folding: the result must not depend on the process locale.
bool equalIgnoringASCIICase(const char* a, const char* b)
{
    for (;; a++, b++) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<unsigned char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<unsigned char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
        if (x == 0) {
            return true;
        }
    }
}

int lookUpName(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    for (const QVCharSetEncodingName& row : UchardetQVCStringEncodingArray) {
        if (equalIgnoringASCIICase(row.name, name)) {
            return static_cast<int>(row.encoding);
        }
    }
    return -1;
}

// A detector fed with len bytes of data and ended; null when it refused the data.
uchardet_t runDetector(const char* data, size_t len)
{
    uchardet_t detector = uchardet_new();
    if (detector == nullptr) {
        return nullptr;
    }
    if (uchardet_handle_data(detector, data, len) != 0) {
        uchardet_delete(detector);
        return nullptr;
    }
    uchardet_data_end(detector);
    return detector;
}

// The interned name of the character set of len bytes, or null.
const char* detectBytes(const char* data, size_t len)
{
    if (data == nullptr || len == 0) {
        return nullptr;
    }
    uchardet_t detector = runDetector(data, len);
    if (detector == nullptr) {
        return nullptr;
    }
    const char* name = uchardet_get_charset(detector);
    const char* result = (name != nullptr && name[0] != 0) ? internName(name) : nullptr;
    uchardet_delete(detector);
    return result;
}

// A short text repeated end to end into the 512-byte window (whole copies while the filled
// length stays below 512 - len); a text of 512 bytes or more is taken as it is, up to the
// detection window.
std::vector<char> detectionWindowOf(const char* text, size_t len)
{
    if (len >= kShortTextWindow) {
        return std::vector<char>(text, text + std::min(len, kDetectionWindow));
    }
    std::vector<char> window;
    window.reserve(kShortTextWindow);
    while (window.size() < kShortTextWindow - len) {
        window.insert(window.end(), text, text + len);
    }
    return window;
}

// Up to 2,048 bytes from the start of f.
std::vector<char> readHead(FILE* f)
{
    std::vector<char> head(kDetectionWindow);
    rewind(f);
    size_t n = fread(head.data(), 1, head.size(), f);
    head.resize(n);
    return head;
}

// Converts len bytes with iconv into a new zero-filled block of room bytes plus spare zero
// bytes; null on failure (logged as the callers want).
char* convertBlock(const char* from, const char* to, const char* data, size_t len, size_t room,
                   size_t spare, size_t* outLen)
{
    const IconvOwner converter = openConverter(to, from);
    if (!converter) {
        QV_LOG("Can't convert %s to %s！\n", from, to);
        return nullptr;
    }
    char* block = static_cast<char*>(calloc(room + spare, 1));
    if (block == nullptr) {
        return nullptr;
    }
    iconv_t cd = converter.get();
    char* in = const_cast<char*>(data);
    size_t inLeft = len;
    char* out = block;
    size_t outLeft = room;
    bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
              iconv(cd, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
    if (!ok) {
        // The library writes nothing to standard output; the log takes the reason.
        QV_LOG("Error, iconv, %s\n", strerror(errno));
        free(block);
        return nullptr;
    }
    if (outLen) {
        *outLen = room - outLeft;
    }
    return block;
}

} // namespace

int matchEncode(uchardet_t detector)
{
    if (detector == nullptr) {
        return -1;
    }
    int encoding = lookUpName(uchardet_get_charset(detector));
    if (encoding != -1) {
        uchardet_delete(detector);
    }
    return encoding;
}

const char* QVStringDetectEncodeFile(FILE* f)
{
    assert(f != nullptr);
    if (f == nullptr) {
        return nullptr;
    }
    std::vector<char> head = readHead(f);
    if (head.empty()) {
        if (ferror(f)) {
            QV_LOG("Error, %s\n", strerror(errno));
        }
        return nullptr;
    }
    return detectBytes(head.data(), head.size());
}

const char* QVStringDetectEncodePath(char const* path)
{
    assert(path != nullptr);
    if (path == nullptr) {
        return nullptr;
    }
    FILE* f = fopen(path, "rt");
    if (f == nullptr) {
        return nullptr;
    }
    const char* name = QVStringDetectEncodeFile(f);
    fclose(f);
    return name;
}

const char* QVStringDetectEncodeData(char* text)
{
    assert(text != nullptr);
    if (text == nullptr || text[0] == 0) {
        return nullptr;
    }
    std::vector<char> window = detectionWindowOf(text, strlen(text));
    return detectBytes(window.data(), window.size());
}

int QVString2Encoding::FileEncodingAtPath(char const* path)
{
    if (path == nullptr) {
        return -1;
    }
    FILE* f = fopen(path, "r");
    if (f == nullptr) {
        return -1;
    }
    std::vector<char> head = readHead(f);
    fclose(f);
    if (head.empty()) {
        return -1;
    }
    uchardet_t detector = runDetector(head.data(), head.size());
    if (detector == nullptr) {
        return -1;
    }
    int encoding = matchEncode(detector);
    if (encoding == -1) {
        uchardet_delete(detector);
    }
    return encoding;
}

int QVString2Encoding::FileEncodingOfChar(char const* text)
{
    if (text == nullptr || text[0] == 0) {
        return -1;
    }
    std::vector<char> window = detectionWindowOf(text, strlen(text));
    uchardet_t detector = runDetector(window.data(), window.size());
    if (detector == nullptr) {
        return -1;
    }
    int encoding = matchEncode(detector);
    if (encoding == -1) {
        uchardet_delete(detector);
    }
    return encoding;
}

int QVString2Encoding::ContentTextCharSet(QVString* path)
{
    const char* name = QVString::CharsOf(path);
    FILE* f = name ? fopen(name, "rb") : nullptr;
    if (f == nullptr) {
        QV_LOG("Failed to open infile:%s\n", name ? name : "");
        return 0;
    }
    std::vector<char> head = readHead(f);
    fclose(f);
    if (detectBytes(head.data(), head.size()) == nullptr) {
        QV_LOG("Failed to decode infile:%s\n", name);
    }
    return 0;
}

int QVString2Encoding::ContentTextEncoding(QVString* path)
{
    ContentTextCharSet(path);
    return 0x8000100;
}

int CFStringConvertEncodingToQVString2Encoding(QVCStringEncoding)
{
    return 4;
}

int code_convert(char const* from, char const* to, char* in, size_t inLen, char* out, size_t outLen)
{
    if (from == nullptr || to == nullptr || out == nullptr || (in == nullptr && inLen != 0)) {
        return -1;
    }
    memset(out, 0, outLen);
    const IconvOwner converter = openConverter(to, from);
    if (!converter) {
        return -1;
    }
    iconv_t cd = converter.get();
    char* inCursor = in;
    size_t inLeft = inLen;
    char* outCursor = out;
    size_t outLeft = outLen;
    bool ok = iconv(cd, &inCursor, &inLeft, &outCursor, &outLeft) != static_cast<size_t>(-1) &&
              iconv(cd, nullptr, nullptr, &outCursor, &outLeft) != static_cast<size_t>(-1);
    return ok ? 0 : -1;
}

int u2g(char* in, size_t inLen, char* out, size_t outLen)
{
    return code_convert("utf-8", "gb2312", in, inLen, out, outLen);
}

int g2u(char* in, size_t inLen, char* out, size_t outLen)
{
    return code_convert("gb2312", "utf-8", in, inLen, out, outLen);
}

std::string GBKToUTF8(std::string const& s)
{
    std::vector<char> in(s.begin(), s.end());
    std::vector<char> out(2 * s.size() + 1);
    // The last byte stays a NUL.
    if (g2u(in.data(), in.size(), out.data(), out.size() - 1) != 0) {
        return std::string();
    }
    return std::string(out.data());
}

std::string UTFtoGBK(char const* s)
{
    if (s == nullptr) {
        return std::string();
    }
    size_t len = strlen(s);
    std::vector<char> in(s, s + len);
    std::vector<char> out(len + 1);
    if (u2g(in.data(), len, out.data(), len) != 0) {
        return std::string();
    }
    return std::string(out.data());
}

char* _convertData2UTF8(char* data, size_t len, size_t* outLen, char const* from)
{
    assert(data != nullptr);
    if (data == nullptr || from == nullptr || len > (SIZE_MAX - 8) / 4) {
        return nullptr;
    }
    // One NUL beyond the 4 x len bytes of room, so the text is always ended.
    return convertBlock(from, "UTF-8", data, len, 4 * len, 1, outLen);
}

unsigned* _convertData2Echar(char* data, size_t len, size_t* outLen, char const* from)
{
    assert(data != nullptr);
    if (data == nullptr || from == nullptr || len > (SIZE_MAX - 8) / 4) {
        return nullptr;
    }
    return reinterpret_cast<unsigned*>(
        convertBlock(from, kWideEncoding, data, len, 4 * len, 4, outLen));
}

char* _convertEchar2Code(unsigned* wide, size_t* outLen, char const* to)
{
    if (wide == nullptr || to == nullptr) {
        return nullptr;
    }
    size_t bytes = estrlen(wide) * 4;
    // Room for a byte order mark that some targets write, and the NUL.
    return convertBlock(kWideEncoding, to, reinterpret_cast<const char*>(wide), bytes, bytes + 4, 4,
                        outLen);
}

char* convert2UTF8(unsigned* wide, size_t* outLen)
{
    return _convertEchar2Code(wide, outLen, "UTF-8");
}

unsigned* utf8conv2echar(char* data, size_t len, size_t* outLen)
{
    return _convertData2Echar(data, len, outLen, "UTF-8");
}

long getFileSize(FILE* f)
{
    if (f == nullptr) {
        return -1;
    }
    long position = ftell(f);
    if (position < 0 || fseek(f, 0, SEEK_END) != 0) {
        return -1;
    }
    long size = ftell(f);
    fseek(f, position, SEEK_SET);
    return size;
}

char* charReadFile(FILE* f, size_t* outLen)
{
    if (f == nullptr) {
        return nullptr;
    }
    rewind(f);
    long size = getFileSize(f);
    if (size < 0) {
        return nullptr;
    }
    char* block = static_cast<char*>(malloc(static_cast<size_t>(size) + 1));
    if (block == nullptr) {
        return nullptr;
    }
    size_t total = 0;
    // The size bounds the reads even when the file grows meanwhile.
    while (total < static_cast<size_t>(size)) {
        size_t want = std::min<size_t>(1024, static_cast<size_t>(size) - total);
        size_t got = fread(block + total, 1, want, f);
        total += got;
        if (got < want) {
            break;
        }
    }
    block[total] = 0;
    rewind(f);
    if (outLen) {
        *outLen = total;
    }
    return block;
}

unsigned* echarReadFile(FILE* f, size_t* outLen)
{
    if (f == nullptr) {
        return nullptr;
    }
    const char* name = QVStringDetectEncodeFile(f);
    if (name == nullptr) {
        return nullptr;
    }
    size_t len = 0;
    char* data = charReadFile(f, &len);
    if (data == nullptr) {
        return nullptr;
    }
    unsigned* wide = _convertData2Echar(data, len, outLen, name);
    free(data);
    return wide;
}

unsigned* echarReadChar(char* text, size_t len, size_t* outLen)
{
    if (text == nullptr || len == 0) {
        return nullptr;
    }
    std::vector<char> window = detectionWindowOf(text, len);
    const char* name = detectBytes(window.data(), window.size());
    if (name == nullptr) {
        return nullptr;
    }
    return _convertData2Echar(text, len, outLen, name);
}

size_t estrlen(unsigned const* wide)
{
    assert(wide != nullptr);
    if (wide == nullptr) {
        return 0;
    }
    size_t n = 0;
    while (wide[n] != 0) {
        n++;
    }
    return n;
}

void free_str(void** p)
{
    if (p == nullptr) {
        return;
    }
    free(*p);
    *p = nullptr;
}

bool QVStringConvert2UTF8File(char const* inPath, char const* outPath)
{
    if (inPath == nullptr || outPath == nullptr) {
        return false;
    }
    FILE* in = fopen(inPath, "rb");
    if (in == nullptr) {
        return false;
    }
    size_t len = 0;
    char* data = charReadFile(in, &len);
    const char* name = QVStringDetectEncodeFile(in);
    QV_LOG("input file(%s), length = %d\n", name ? name : "(null)", static_cast<int>(len));

    bool ok = false;
    size_t outLen = 0;
    char* converted = (data != nullptr && len > 0 && name != nullptr)
                          ? _convertData2UTF8(data, len, &outLen, name)
                          : nullptr;
    if (converted != nullptr && outLen > 0) {
        // A byte order mark of the input survives the conversion; UTF-8 output carries none.
        const char* text = converted;
        size_t n = outLen;
        if (n >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
            text += 3;
            n -= 3;
        }
        n = strnlen(text, n);
        FILE* out = fopen(outPath, "w+");
        if (out != nullptr) {
            bool written = fwrite(text, 1, n, out) == n;
            written = (fclose(out) == 0) && written;
            ok = written;
        }
        if (!ok) {
            QV_LOG("Error writing to file");
        }
    }
    free(converted);
    free(data);
    fclose(in);
    return ok;
}
