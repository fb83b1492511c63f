#include "pdf/fonts/fofi/FoFiType1.h"

#include <cstring>

#include "pdf/document/base/gmem.h"

namespace {

// The header passes of the clear-text scan, and the lines one encoding table may span.
constexpr int kMaxHeaderPasses = 100;
constexpr int kMaxEncodingLines = 300;
// Every line copy holds at most this many bytes plus a terminator.
constexpr int kLineCopy = 255;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isSpaceOrEol(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* skipBlanks(const char* p, const char* end)
{
    while (p < end && isBlank(*p)) {
        ++p;
    }
    return p;
}

bool startsWith(const char* p, const char* end, const char* s)
{
    size_t n = strlen(s);
    return static_cast<size_t>(end - p) >= n && memcmp(p, s, n) == 0;
}

} // namespace

FoFiType1* FoFiType1::make(const char* fileA, int lenA)
{
    return new FoFiType1(fileA, lenA, false);
}

FoFiType1* FoFiType1::load(const char* fileName)
{
    int lenA = 0;
    char* fileA = readFile(fileName, &lenA);
    if (!fileA) {
        return nullptr;
    }
    return new FoFiType1(fileA, lenA, true);
}

FoFiType1::FoFiType1(const char* fileA, int lenA, bool freeFileDataA)
    : FoFiBase(fileA, lenA, freeFileDataA), name(nullptr), encoding(nullptr),
      fontMatrix{0.001, 0, 0, 0.001, 0, 0}, parsed(false)
{
    undoPFB();
}

FoFiType1::~FoFiType1()
{
    gfree(name);
    if (encoding && encoding != fofiType1StandardEncoding) {
        for (int i = 0; i < 256; ++i) {
            gfree(const_cast<char*>(encoding[i]));
        }
        gfree(const_cast<const char**>(encoding));
    }
}

const char* FoFiType1::getName()
{
    if (!parsed) {
        parse();
    }
    return name;
}

const char* const* FoFiType1::getEncoding()
{
    if (!parsed) {
        parse();
    }
    return encoding;
}

void FoFiType1::getFontMatrix(double* mat)
{
    if (!parsed) {
        parse();
    }
    for (int i = 0; i < 6; ++i) {
        mat[i] = fontMatrix[i];
    }
}

void FoFiType1::undoPFB()
{
    bool ok = true;
    if (getU8(0, &ok) != 0x80 || !ok) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(gmalloc(length));
    int total = 0;
    int pos = 0;
    while (true) {
        ok = true;
        int marker = getU8(pos, &ok);
        int type = getU8(pos + 1, &ok);
        unsigned int segLen = getU32LE(pos + 2, &ok);
        if (!ok || marker != 0x80 || (type != 1 && type != 2) || segLen > 0x7fffffffU ||
            !checkRegion(pos + 6, static_cast<int>(segLen))) {
            break;
        }
        // The segment lies inside the program behind its 6-byte header, so the block, as long
        // as the program, always has room for it.
        memcpy(block + total, data + pos + 6, segLen);
        total += static_cast<int>(segLen);
        pos += 6 + static_cast<int>(segLen);
    }
    if (ownsBuffer) {
        gfree(bufferToFree);
    }
    bufferToFree = reinterpret_cast<char*>(block);
    data = block;
    length = total;
    ownsBuffer = true;
}

int FoFiType1::nextLine(int pos) const
{
    while (pos < length && data[pos] != '\n' && data[pos] != '\r') {
        ++pos;
    }
    if (pos >= length) {
        return -1;
    }
    if (data[pos] == '\r' && pos + 1 < length && data[pos + 1] == '\n') {
        ++pos;
    }
    ++pos;
    return pos < length ? pos : -1;
}

const char* FoFiType1::getNextLine(const char* line) const
{
    const char* start = reinterpret_cast<const char*>(data);
    if (!line || line < start || line >= start + length) {
        return nullptr;
    }
    int next = nextLine(static_cast<int>(line - start));
    return next < 0 ? nullptr : start + next;
}

bool FoFiType1::lineStartsWith(int pos, const char* s) const
{
    const char* p = reinterpret_cast<const char*>(data) + pos;
    return startsWith(p, reinterpret_cast<const char*>(data) + length, s);
}

int FoFiType1::copyLine(int pos, char* buf) const
{
    int n = length - pos;
    if (n > kLineCopy) {
        n = kLineCopy;
    }
    if (n < 0) {
        n = 0;
    }
    memcpy(buf, data + pos, n);
    buf[n] = '\0';
    return n;
}

void FoFiType1::parse()
{
    parsed = true;
    if (length <= 0) {
        return;
    }
    char buf[kLineCopy + 1];
    bool matrixSeen = false;
    int line = 0;
    for (int pass = 0; pass < kMaxHeaderPasses && line >= 0 && (!name || !encoding); ++pass) {
        if (!name && lineStartsWith(line, "/FontName")) {
            // The name is the first slash-token after the keyword, possibly on a later line.
            int n = copyLine(line, buf);
            const char* slash =
                n > 9 ? static_cast<const char*>(memchr(buf + 9, '/', n - 9)) : nullptr;
            if (slash) {
                const char* p = slash + 1;
                const char* q = p;
                while (q < buf + n && !isSpaceOrEol(*q)) {
                    ++q;
                }
                name = static_cast<char*>(gmalloc(static_cast<int>(q - p) + 1));
                memcpy(name, p, q - p);
                name[q - p] = '\0';
            }
            line = nextLine(line);
        } else if (!encoding && lineStartsWith(line, "/Encoding StandardEncoding def")) {
            encoding = fofiType1StandardEncoding;
        } else if (!encoding && lineStartsWith(line, "/Encoding 256 array")) {
            char** enc = static_cast<char**>(gmallocn(256, sizeof(char*)));
            for (int i = 0; i < 256; ++i) {
                enc[i] = nullptr;
            }
            encoding = enc;
            line = nextLine(line);
            if (line < 0) {
                break;
            }
            line = parseEncodingTable(enc, line);
        } else if (!matrixSeen && lineStartsWith(line, "/FontMatrix")) {
            matrixSeen = true;
            parseFontMatrix(line + 11);
        } else {
            line = nextLine(line);
        }
    }
}

int FoFiType1::parseEncodingTable(char** enc, int line)
{
    char buf[kLineCopy + 1];
    for (int i = 0; i < kMaxEncodingLines; ++i) {
        int next = nextLine(line);
        if (next < 0) {
            // The last line of the program is never examined.
            return line;
        }
        int n = next - line;
        if (n > kLineCopy) {
            n = kLineCopy;
        }
        memcpy(buf, data + line, n);
        buf[n] = '\0';
        const char* end = buf + n;
        const char* p = skipBlanks(buf, end);
        if (startsWith(p, end, "dup")) {
            parseEncodingEntries(enc, p, end);
        } else {
            // The table ends at a line whose second token is "def" ("readonly def").
            const char* t1 = p;
            while (t1 < end && !isBlank(*t1)) {
                ++t1;
            }
            const char* t2 = skipBlanks(t1, end);
            const char* t2end = t2;
            while (t2end < end && !isSpaceOrEol(*t2end)) {
                ++t2end;
            }
            if (t2end - t2 == 3 && memcmp(t2, "def", 3) == 0) {
                return line;
            }
        }
        line = next;
    }
    return line;
}

void FoFiType1::parseEncodingEntries(char** enc, const char* p, const char* end)
{
    while (startsWith(p, end, "dup")) {
        p = skipBlanks(p + 3, end);
        // A code is decimal, or octal after "8#"; large values only need to stay out of range.
        int code = 0;
        if (end - p >= 2 && p[0] == '8' && p[1] == '#') {
            for (p += 2; p < end && *p >= '0' && *p <= '7'; ++p) {
                code = code < 100000 ? code * 8 + (*p - '0') : code;
            }
        } else {
            for (; p < end && *p >= '0' && *p <= '9'; ++p) {
                code = code < 100000 ? code * 10 + (*p - '0') : code;
            }
        }
        p = skipBlanks(p, end);
        if (p >= end || *p != '/') {
            return;
        }
        const char* nameStart = ++p;
        while (p < end && !isBlank(*p)) {
            ++p;
        }
        if (code >= 0 && code < 256) {
            gfree(enc[code]);
            int n = static_cast<int>(p - nameStart);
            enc[code] = static_cast<char*>(gmalloc(n + 1));
            memcpy(enc[code], nameStart, n);
            enc[code][n] = '\0';
        }
        p = skipBlanks(p, end);
        if (!startsWith(p, end, "put")) {
            return;
        }
        p = skipBlanks(p + 3, end);
    }
}

void FoFiType1::parseFontMatrix(int pos)
{
    char buf[kLineCopy + 1];
    int n = pos < length ? copyLine(pos, buf) : 0;
    buf[n] = '\0';
    char* open = static_cast<char*>(memchr(buf, '[', n));
    char* close = open ? static_cast<char*>(memchr(open + 1, ']', buf + n - (open + 1))) : nullptr;
    if (!close) {
        return;
    }
    *close = '\0';
    char* p = open + 1;
    for (int i = 0; i < 6; ++i) {
        while (p < close && isSpaceOrEol(*p)) {
            ++p;
        }
        if (p >= close) {
            return;
        }
        char* tokEnd = p;
        while (tokEnd < close && !isSpaceOrEol(*tokEnd)) {
            ++tokEnd;
        }
        char saved = *tokEnd;
        *tokEnd = '\0';
        fontMatrix[i] = parseReal(p);
        *tokEnd = saved;
        p = tokEnd;
    }
}
