#pragma once
// Text-encoding detection (uchardet) and conversion (iconv) of plain text files and buffers,
// and the map from detected character-set names to Core Foundation string-encoding numbers.
//
// Detection looks at the first 2,048 bytes of a file; short texts in memory are repeated into
// a 512-byte window first. Names answered by the detection functions are interned for the
// life of the process (never freed by the caller). Blocks that functions here allocate are the
// caller's, released with free() (or free_str). Nothing here reads or changes the process
// locale; every call uses its own detector and iconv descriptor, so any thread may call.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/text/QVString.h"

typedef uint32_t QVCStringEncoding;
typedef struct uchardet* uchardet_t;

struct QVCharSetEncodingName {
    const char* name;
    QVCStringEncoding encoding;
};
// uchardet names (compared ignoring ASCII case) to encoding numbers; the first match wins.
extern const QVCharSetEncodingName UchardetQVCStringEncodingArray[42];

class QVString2Encoding {
public:
    // The table number of the file's character set (first 2,048 bytes), or -1.
    static int FileEncodingAtPath(char const* path);
    // The same for a short text through the 512-byte window; -1 for null or empty text.
    static int FileEncodingOfChar(char const* text);
    // Runs detection on the file's first 2,048 bytes (logging failures); answers 0.
    static int ContentTextCharSet(QVString* path);
    // Runs ContentTextCharSet; answers UTF-8 (0x8000100) whatever the file holds.
    static int ContentTextEncoding(QVString* path);
};

// Converts a whole text file to UTF-8 (without a byte order mark) at outPath. False, writing
// nothing, when the file cannot be read, is empty, its character set is not detected or the
// conversion fails.
bool QVStringConvert2UTF8File(char const* inPath, char const* outPath);
// uchardet's name for the file's character set (interned), or null.
const char* QVStringDetectEncodePath(char const* path);
// Rewinds f and detects from up to 2,048 bytes; the interned name, or null.
const char* QVStringDetectEncodeFile(FILE* f);
// Detects a text of any length: below 512 bytes repeated into the 512-byte window, otherwise
// its first 2,048 bytes. The interned name; null for an empty text or a failed detection.
const char* QVStringDetectEncodeData(char* text);
// The table number of the detector's result, or -1 when the name is not in the table. The
// detector is deleted when the name was found; otherwise it stays the caller's.
int matchEncode(uchardet_t detector);

// 4 for every input.
int CFStringConvertEncodingToQVString2Encoding(QVCStringEncoding encoding);

// Zero-fills out and converts inLen bytes of in with iconv; 0 on success, -1 on failure
// (an unknown pair, invalid input or too little room).
int code_convert(char const* from, char const* to, char* in, size_t inLen, char* out,
                 size_t outLen);
// UTF-8 to GB2312 and back, as code_convert.
int u2g(char* in, size_t inLen, char* out, size_t outLen);
int g2u(char* in, size_t inLen, char* out, size_t outLen);
// GB2312 text as UTF-8; empty on failure.
std::string GBKToUTF8(std::string const& s);
// UTF-8 text as GB2312; empty on failure.
std::string UTFtoGBK(char const* s);

// A new zero-filled block (caller frees) holding the UTF-8 of len bytes of data in encoding
// from, followed by at least one NUL; *outLen receives the bytes produced. Null when iconv
// cannot convert.
char* _convertData2UTF8(char* data, size_t len, size_t* outLen, char const* from);
// The same into UTF-32 in machine order (no byte order mark), ended by a 0 unit; *outLen
// receives the bytes produced.
unsigned* _convertData2Echar(char* data, size_t len, size_t* outLen, char const* from);
// A 0-ended UTF-32 text into encoding to, in a new block (caller frees) ended by a NUL;
// *outLen receives the bytes produced. Null on failure.
char* _convertEchar2Code(unsigned* wide, size_t* outLen, char const* to);
char* convert2UTF8(unsigned* wide, size_t* outLen);
unsigned* utf8conv2echar(char* data, size_t len, size_t* outLen);

// Size in bytes by seeking to the end (the position is restored); -1 on failure.
long getFileSize(FILE* f);
// The whole file in a new NUL-terminated block (caller frees); *outLen = bytes read. f is
// rewound before and after. Null on failure.
char* charReadFile(FILE* f, size_t* outLen);
// Detect, then convert to UTF-32 (caller frees); null on failure.
unsigned* echarReadFile(FILE* f, size_t* outLen);
unsigned* echarReadChar(char* text, size_t len, size_t* outLen);
// Units before the 0 unit.
size_t estrlen(unsigned const* wide);
// Frees *p and sets it to null.
void free_str(void** p);
