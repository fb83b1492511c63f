// Base64 encoding and image data URLs.
#include "foundation/files/QVBase64.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileHandles.h"
#include "foundation/text/QVCharString.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kDataURLFormat[] = "data:%s;base64,";
constexpr char kDefaultMIMEType[] = "application/octet-stream";
constexpr size_t kMaxExtension = 8;

// Writes one output character, starting a new line first when the current one is full.
size_t putCharacter(char c, char* out, Base64EncoderState* state)
{
    size_t written = 0;
    if (state->lineLength != 0 && static_cast<uint64_t>(state->lineCount) >= state->lineLength) {
        out[written++] = '\n';
        state->lineCount = 0;
    }
    out[written++] = c;
    ++state->lineCount;
    return written;
}

// The size of the open file by seeking to its end, rewound afterwards; -1 when unknown. Only a
// plain file has one: the end of a folder on ext4 seeks to the largest offset there is.
long seekSize(FILE* file)
{
    struct stat info { };
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const long size = std::ftell(file);
    std::rewind(file);
    return size;
}

// Reads the whole file (checked against the limit unless forced) into a new block the caller
// releases with delete[]; null on any failure. *size receives its length.
unsigned char* readSmallFile(const char* path, bool force, size_t* size)
{
    if (!path) {
        return nullptr;
    }
    QVUniqueFile file(qv_fopen_utf8(path, "rb"));
    if (!file) {
        return nullptr;
    }
    if (!force &&
        !QVBase64Converter::IsFileSizeAcceptable(file.get(), QVBase64Converter::kSizeLimit)) {
        return nullptr;
    }
    const long length = seekSize(file.get());
    unsigned char* bytes =
        length >= 0 ? new (std::nothrow) unsigned char[static_cast<size_t>(length) + 1] : nullptr;
    const bool ok = bytes && std::fread(bytes, 1, static_cast<size_t>(length), file.get()) ==
                                 static_cast<size_t>(length);
    file.reset();
    if (!ok) {
        delete[] bytes;
        return nullptr;
    }
    *size = static_cast<size_t>(length);
    return bytes;
}

// Encodes size bytes without line breaks at out, followed by a NUL; answers the characters.
size_t encodeWhole(const unsigned char* bytes, size_t size, char* out)
{
    Base64EncoderState state;
    base64_init_encodestate(&state);
    size_t written = base64_encode_block(bytes, size, out, &state);
    written += base64_encode_blockend(out + written, &state);
    out[written] = '\0';
    return written;
}

} // namespace

void base64_init_encodestate(Base64EncoderState* state)
{
    state->lineCount = 0;
    state->lineLength = 0;
    state->step = 0;
    state->pending = 0;
}

size_t base64_encode_length(size_t inputLength, const Base64EncoderState* state)
{
    const size_t groups = inputLength / 3 + (inputLength % 3 != 0 ? 1 : 0);
    if (groups > SIZE_MAX / 4) {
        return 0;
    }
    size_t size = groups * 4;
    if (state && state->lineLength != 0 && size > 0) {
        const uint64_t lines = (size - 1) / state->lineLength + 1;
        if (lines > SIZE_MAX - size) {
            return 0;
        }
        size += static_cast<size_t>(lines);
    }
    return size;
}

char base64_encode_value(char v)
{
    const unsigned char value = static_cast<unsigned char>(v);
    return value > 63 ? '=' : kAlphabet[value];
}

int base64_decode_value(char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

size_t base64_encode_block(const unsigned char* in, size_t len, char* out,
                           Base64EncoderState* state)
{
    size_t written = 0;
    for (size_t i = 0; i < len; ++i) {
        const unsigned char byte = in[i];
        switch (state->step) {
        case 0:
            written += putCharacter(base64_encode_value(static_cast<char>(byte >> 2)),
                                    out + written, state);
            state->pending = static_cast<uint8_t>((byte & 0x03) << 4);
            state->step = 1;
            break;
        case 1:
            written +=
                putCharacter(base64_encode_value(static_cast<char>(state->pending | (byte >> 4))),
                             out + written, state);
            state->pending = static_cast<uint8_t>((byte & 0x0F) << 2);
            state->step = 2;
            break;
        default:
            written +=
                putCharacter(base64_encode_value(static_cast<char>(state->pending | (byte >> 6))),
                             out + written, state);
            written += putCharacter(base64_encode_value(static_cast<char>(byte & 0x3F)),
                                    out + written, state);
            state->pending = 0;
            state->step = 0;
            break;
        }
    }
    return written;
}

size_t base64_encode_blockend(char* out, Base64EncoderState* state)
{
    size_t written = 0;
    if (state->step == 1 || state->step == 2) {
        written += putCharacter(base64_encode_value(static_cast<char>(state->pending)),
                                out + written, state);
        written += putCharacter('=', out + written, state);
        if (state->step == 1) {
            written += putCharacter('=', out + written, state);
        }
    }
    // The closing line end only after something was written, so that an empty input stays
    // within base64_encode_length's 0.
    if (state->lineLength != 0 && state->lineCount > 0) {
        out[written++] = '\n';
        state->lineCount = 0;
    }
    state->step = 0;
    state->pending = 0;
    return written;
}

char* QVBase64Converter::ReadFileToBase64EncodedDataURL(const char* path, size_t& outLength,
                                                        bool force)
{
    size_t size = 0;
    unsigned char* bytes = readSmallFile(path, force, &size);
    if (!bytes) {
        return nullptr;
    }
    const char* mime = GetMIMEType(path);
    const size_t headerLength =
        std::strlen(kDataURLFormat) - 2 + std::strlen(mime ? mime : kDefaultMIMEType);
    const size_t encodedLength = base64_encode_length(size, nullptr);
    char* url = nullptr;
    if ((encodedLength > 0 || size == 0) && encodedLength < SIZE_MAX - headerLength - 1) {
        url = new (std::nothrow) char[headerLength + encodedLength + 1];
    }
    if (url) {
        std::snprintf(url, headerLength + 1, kDataURLFormat, mime ? mime : kDefaultMIMEType);
        outLength = encodeWhole(bytes, size, url + headerLength);
    }
    delete[] bytes;
    return url;
}

char* QVBase64Converter::ReadFileToBase64EncodedBuffer(const char* path, size_t& outLength,
                                                       bool force)
{
    size_t size = 0;
    unsigned char* bytes = readSmallFile(path, force, &size);
    if (!bytes) {
        return nullptr;
    }
    const size_t encodedLength = base64_encode_length(size, nullptr);
    char* text = nullptr;
    if ((encodedLength > 0 || size == 0) && encodedLength < SIZE_MAX) {
        text = new (std::nothrow) char[encodedLength + 1];
    }
    if (text) {
        outLength = encodeWhole(bytes, size, text);
    }
    delete[] bytes;
    return text;
}

const char* QVBase64Converter::GetMIMEType(const char* path)
{
    if (!path) {
        return nullptr;
    }
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    if (!dot || (slash && slash > dot)) {
        return nullptr;
    }
    const char* extension = dot + 1;
    const size_t length = std::strlen(extension);
    if (length > kMaxExtension) {
        return nullptr;
    }
    char lower[kMaxExtension + 1];
    for (size_t i = 0; i <= length; ++i) {
        const char c = extension[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    static const struct {
        const char* extension;
        const char* mime;
    } kTypes[] = {{"png", "image/png"}, {"jpg", "image/jpeg"},    {"jpeg", "image/jpeg"},
                  {"gif", "image/gif"}, {"svg", "image/svg+xml"}, {"webp", "image/webp"},
                  {"bmp", "image/bmp"}, {"ico", "image/x-icon"}};
    for (const auto& type : kTypes) {
        if (std::strcmp(lower, type.extension) == 0) {
            return type.mime;
        }
    }
    return nullptr;
}

bool QVBase64Converter::IsFileSizeAcceptable(FILE* file, unsigned long limit)
{
    if (!file) {
        return false;
    }
    const long size = seekSize(file);
    if (size < 0) {
        return false;
    }
    if (static_cast<unsigned long>(size) <= limit) {
        return true;
    }
    QV_LOG("文件大小超过限制（最大支持32KB）\n");
    return false;
}

bool QVBase64Converter::IsFileSizeAcceptable(const char* path, unsigned long limit)
{
    FILE* file = path ? qv_fopen_utf8(path, "rb") : nullptr;
    if (!file) {
        QVLogSystemError("无法打开文件");
        return false;
    }
    const bool acceptable = IsFileSizeAcceptable(file, limit);
    std::fclose(file);
    return acceptable;
}
