#pragma once
// Base64 (RFC 4648, standard alphabet, '=' padding): a small streaming encoder over an explicit
// state record, and QVBase64Converter, which turns a small image file into a data URL.
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Base64EncoderState {
    // Characters written on the current output line.
    int64_t lineCount;
    // Characters per line; 0 means no line breaks.
    uint64_t lineLength;
    // Input bytes of the current 3-byte group consumed so far: 0, 1 or 2.
    int32_t step;
    // The leftover bits of the group, already shifted into place for the next character.
    uint8_t pending;
};

// Zeroes the state (no line breaks); a caller that wants lines sets lineLength afterwards.
void base64_init_encodestate(Base64EncoderState* state);
// Output size for inputLength bytes: 4 x ceil(inputLength / 3), plus one LF per started line
// when the state's line length is not 0 and the input is not empty; 0 when that would not fit
// in a size_t.
size_t base64_encode_length(size_t inputLength, const Base64EncoderState* state);
// The alphabet character of a 6-bit value (v read as an unsigned byte); '=' above 63.
char base64_encode_value(char v);
// The 6-bit value of an alphabet character; -1 for any other character ('=' included).
int base64_decode_value(char c);
// Encodes len bytes, continuing the group the state holds, into out; answers the characters
// written. With a line length L, an LF goes before a character that would start line L + 1.
size_t base64_encode_block(const unsigned char* in, size_t len, char* out,
                           Base64EncoderState* state);
// Finishes the last group (its character and "==" or "=" as needed, same line rule), then one
// LF when the line length is not 0. Answers the characters written.
size_t base64_encode_blockend(char* out, Base64EncoderState* state);

// Image files as base64 data URLs. The readers refuse files over 32,768 bytes unless forced.
// Each call encodes with a state of its own, so the readers may run on several threads.
class QVBase64Converter {
public:
    QVBase64Converter() = delete;

    static constexpr unsigned long kSizeLimit = 32768;

    // "data:<MIME type>;base64," followed by the file's base64 without line breaks, in a new
    // NUL-terminated block the caller releases with delete[]. outLength receives the number of
    // base64 characters after the header. Null when the file cannot be opened or read
    // completely, is over the limit without force, or the block cannot be had.
    static char* ReadFileToBase64EncodedDataURL(const char* path, size_t& outLength, bool force);
    // Only the base64 text of the file, in a new NUL-terminated block (delete[]); outLength is
    // its length. Null for the same reasons.
    static char* ReadFileToBase64EncodedBuffer(const char* path, size_t& outLength, bool force);
    // The MIME type for the extension of the path's last component (case-insensitive): png,
    // jpg, jpeg, gif, svg, webp, bmp, ico. Static text; null for any other or no extension.
    static const char* GetMIMEType(const char* path);
    // True when the file's size (taken by seeking to its end; the file is rewound) is at most
    // limit. Otherwise logs "文件大小超过限制（最大支持32KB）".
    static bool IsFileSizeAcceptable(FILE* file, unsigned long limit);
    // Opens the path ("rb") and tests it against limit; a file that cannot be opened logs
    // "无法打开文件" with the system's error text, as perror would print it, and gives false.
    static bool IsFileSizeAcceptable(const char* path, unsigned long limit);
};
