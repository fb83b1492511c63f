// QVString: whole texts read from and written to files.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/text/QVUTF8.h"

namespace {

constexpr size_t kReadPiece = 4096;
constexpr int kLineBuffer = 4096;
// Beyond this a size from seeking is not trusted for one block; the pieces read what is there.
constexpr long kMaxOnePiece = 1L << 40;

// Reads the rest of `file` in pieces into one growing heap block (caller frees). False on a
// read error or when the block cannot grow.
bool readRest(FILE* file, char** outBytes, size_t* outLength)
{
    char* bytes = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    for (;;) {
        if (capacity - length < kReadPiece) {
            const size_t wanted = capacity == 0 ? kReadPiece * 4 : capacity * 2;
            if (wanted <= capacity) {
                std::free(bytes);
                return false;
            }
            char* grown = static_cast<char*>(std::realloc(bytes, wanted));
            if (!grown) {
                std::free(bytes);
                return false;
            }
            bytes = grown;
            capacity = wanted;
        }
        const size_t got = std::fread(bytes + length, 1, kReadPiece, file);
        length += got;
        if (got < kReadPiece) {
            if (std::ferror(file)) {
                std::free(bytes);
                return false;
            }
            break;
        }
    }
    *outBytes = bytes;
    *outLength = length;
    return true;
}

// Size of the file by seeking to its end (rewound afterwards); -1 when seeking fails.
long fileSizeBySeeking(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        return -1;
    }
    return size;
}

bool isUTF16(QVStringEncoding encoding)
{
    return encoding == QVStringEncodingUTF16 || encoding == QVStringEncodingUTF16LittleEndian ||
           encoding == QVStringEncodingUTF16BigEndian;
}

// fclose that also reports a failed final flush.
bool closeChecked(FILE* file, bool ok)
{
    const bool closed = std::fclose(file) == 0;
    return ok && closed;
}

} // namespace

QVString* QVString::InitWithFile(QVString* path, const char* mode)
{
    const char* pathChars = CharsOf(path);
    if (!pathChars) {
        return nullptr;
    }
    FILE* file = qv_fopen_utf8(pathChars, mode && *mode ? mode : "r");
    if (!file) {
        return nullptr;
    }

    char* bytes = nullptr;
    size_t length = 0;
    bool ok = false;
    const long size = fileSizeBySeeking(file);
    if (size > 0 && size < kMaxOnePiece) {
        bytes = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
        if (bytes) {
            length = std::fread(bytes, 1, static_cast<size_t>(size), file);
            ok = !std::ferror(file);
            // A file that grew after its size was taken is read to its end.
            if (ok && length == static_cast<size_t>(size)) {
                char* rest = nullptr;
                size_t restLength = 0;
                ok = readRest(file, &rest, &restLength);
                if (ok && restLength > 0) {
                    char* whole = static_cast<char*>(std::realloc(bytes, length + restLength));
                    if (whole) {
                        std::memcpy(whole + length, rest, restLength);
                        bytes = whole;
                        length += restLength;
                    } else {
                        ok = false;
                    }
                }
                std::free(rest);
            }
        }
    }
    if (!bytes) {
        // No size (a pipe, a device, an empty file) or no block for it: pieces to the end.
        if (size > 0) {
            std::rewind(file);
        }
        ok = readRest(file, &bytes, &length);
    }
    std::fclose(file);
    if (!ok) {
        std::free(bytes);
        return nullptr;
    }

    QVString* result = new QVString();
    result->clearString();
    if (length > 0 && !result->_setBytes(bytes, static_cast<int64_t>(length))) {
        result->release();
        result = nullptr;
    }
    std::free(bytes);
    return result;
}

void QVString::ReadFileWithLineHandler(const char* path, void* context,
                                       void (*handler)(void*, const char*))
{
    if (!path) {
        return;
    }
    FILE* file = qv_fopen_utf8(path, "r");
    if (!file) {
        QV_LOG("无法打开文件: %s\n", path);
        return;
    }
    char line[kLineBuffer];
    bool first = true;
    while (std::fgets(line, sizeof line, file)) {
        size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n') {
            line[--length] = '\0';
        }
        const char* start = line;
        if (first && length >= 3 && std::memcmp(line, "\xEF\xBB\xBF", 3) == 0) {
            start += 3;
        }
        first = false;
        if (handler) {
            handler(context, start);
        }
    }
    std::fclose(file);
}

bool QVString::writeToFile(QVString* path, bool /*atomically*/, bool textMode)
{
    const char* pathChars = CharsOf(path);
    if (!pathChars) {
        return false;
    }
    FILE* file = qv_fopen_utf8(pathChars, textMode ? "w+" : "wb+");
    if (!file) {
        return false;
    }
    const size_t length = static_cast<size_t>(byteLength_);
    bool ok = length > 0 && std::fwrite(buffer_, 1, length, file) == length;
    return closeChecked(file, ok);
}

bool QVString::writeToFileWithEncoding(QVString* path, bool deleteFirst, bool textMode,
                                       QVStringEncoding encoding)
{
    const char* pathChars = CharsOf(path);
    if (!pathChars) {
        return false;
    }
    if (deleteFirst) {
        qv_delete_utf8(pathChars);
    }
    FILE* file = qv_fopen_utf8(pathChars, textMode ? "w" : "wb");
    if (!file) {
        return false;
    }
    const size_t length = static_cast<size_t>(byteLength_);
    if (length == 0) {
        return closeChecked(file, false);
    }

    if (!isUTF16(encoding)) {
        return closeChecked(file, std::fwrite(buffer_, 1, length, file) == length);
    }

    // Every UTF-8 byte yields at most one UTF-16 unit (a 4-byte form gives a surrogate pair).
    utf16_t* units = static_cast<utf16_t*>(std::malloc(length * sizeof(utf16_t)));
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(length * sizeof(utf16_t)));
    bool ok = false;
    if (units && bytes) {
        int32_t errors = 0;
        const size_t written =
            utf8toutf16(buffer_, length, units, length * sizeof(utf16_t), &errors);
        const size_t count = written / sizeof(utf16_t);
        const bool bigEndian = encoding == QVStringEncodingUTF16BigEndian;
        for (size_t i = 0; i < count; ++i) {
            const unsigned char high = static_cast<unsigned char>(units[i] >> 8);
            const unsigned char low = static_cast<unsigned char>(units[i] & 0xFF);
            bytes[2 * i] = bigEndian ? high : low;
            bytes[2 * i + 1] = bigEndian ? low : high;
        }
        ok = count > 0 && std::fwrite(bytes, 1, count * 2, file) == count * 2;
    }
    std::free(units);
    std::free(bytes);
    return closeChecked(file, ok);
}
