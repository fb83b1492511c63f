#include "pdf/document/objects/Lexer.h"

#include <memory>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/TextTokens.h"
#include "pdf/document/objects/Array.h"
#include "pdf/streams/Stream.h"

namespace {

// 0 regular, 1 white space, 2 delimiter.
const unsigned char kCharClass[256] = {
    1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, // 0x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 1x
    1, 0, 0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 0, 0, 0, 2, // 2x: space % ( ) /
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, // 3x: < >
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 4x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, // 5x: [ ]
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 6x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, // 7x: { }
};

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Regular byte: neither white space, nor a delimiter, nor the end.
bool isRegular(int c)
{
    return c != EOF && kCharClass[c] == 0;
}

// Collects token bytes in a fixed buffer and spills them into a GString in whole-buffer chunks.
class TokenText {
public:
    explicit TokenText(char* bufA) : buf(bufA) { }
    void add(char c)
    {
        if (n == Lexer::kTokBufSize) {
            if (!s) {
                s.reset(new GString(buf, n));
            } else {
                s->append(buf, n);
            }
            n = 0;
        }
        buf[n++] = c;
    }
    // The collected bytes; a new string, owned by the caller.
    GString* take()
    {
        if (!s) {
            return new GString(buf, n);
        }
        s->append(buf, n);
        return s.release();
    }

private:
    char* buf;
    int n = 0;
    std::unique_ptr<GString> s;
};

} // namespace

Lexer::Lexer(XRef* xref, Stream* str) : streams(nullptr), strPtr(0), freeArray(true)
{
    curStr.initStream(str);
    streams = new Array(xref);
    Object obj;
    streams->add(curStr.copy(&obj));
    curStr.streamReset();
}

Lexer::Lexer(XRef* xref, Object* obj) : streams(nullptr), strPtr(0), freeArray(false)
{
    if (obj->isStream()) {
        streams = new Array(xref);
        freeArray = true;
        Object copy;
        streams->add(obj->copy(&copy));
    } else if (obj->isArray()) {
        streams = obj->getArray();
    } else {
        // Nothing readable: an empty input.
        streams = new Array(xref);
        freeArray = true;
    }
    openCurrentStream();
}

Lexer::~Lexer()
{
    if (!curStr.isNone()) {
        curStr.streamClose();
        curStr.free();
    }
    if (freeArray) {
        delete streams;
    }
}

void Lexer::openCurrentStream()
{
    // Elements that are not streams (a damaged content array) are passed over.
    while (strPtr < streams->getLength()) {
        streams->get(strPtr, &curStr);
        if (curStr.isStream()) {
            curStr.streamReset();
            return;
        }
        curStr.free();
        ++strPtr;
    }
}

int Lexer::getChar()
{
    while (!curStr.isNone()) {
        int c = curStr.streamGetChar();
        if (c != EOF) {
            return c;
        }
        curStr.streamClose();
        curStr.free();
        ++strPtr;
        openCurrentStream();
    }
    return EOF;
}

int Lexer::lookChar()
{
    if (curStr.isNone()) {
        return EOF;
    }
    return curStr.streamLookChar();
}

bool Lexer::isSpace(int c)
{
    return c >= 0 && c <= 0xff && kCharClass[c] == 1;
}

int Lexer::skipToNextLine()
{
    while (true) {
        int c = getChar();
        if (c == EOF || c == '\n') {
            return c;
        }
        if (c == '\r') {
            if ((c = lookChar()) == '\n') {
                getChar();
            }
            return c;
        }
    }
}

Object* Lexer::getObj(Object* obj)
{
    int c;
    bool comment = false;
    while (true) {
        if ((c = getChar()) == EOF) {
            return obj->initEOF();
        }
        if (comment) {
            if (c == '\r' || c == '\n') {
                comment = false;
            }
        } else if (c == '%') {
            comment = true;
        } else if (kCharClass[c] != 1) {
            break;
        }
    }

    switch (c) {
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
    case '-':
    case '.':
        return getNumber(c, obj);
    case '(':
        return getLiteralString(obj);
    case '/':
        return getName(obj);
    case '<':
        if (lookChar() == '<') {
            getChar();
            return obj->initCmd("<<");
        }
        return getHexString(obj);
    case '>':
        if (lookChar() == '>') {
            getChar();
            return obj->initCmd(">>");
        }
        error(errSyntaxError, getPos(), "Illegal character '>'");
        return obj->initError();
    case '[':
        return obj->initCmd("[");
    case ']':
        return obj->initCmd("]");
    case ')':
    case '{':
    case '}':
        error(errSyntaxError, getPos(), "Illegal character '{0:c}'", c);
        return obj->initError();
    default:
        return getKeyword(c, obj);
    }
}

Object* Lexer::getNumber(int c, Object* obj)
{
    // The integer accumulates in unsigned arithmetic, so a long digit run wraps (4294967297 is 1)
    // instead of overflowing; the double carries the value for reals.
    bool neg = false;
    unsigned int xi = 0;
    double xf = 0;
    bool real = false;
    if (c == '-') {
        neg = true;
    } else if (c == '.') {
        real = true;
    } else {
        xi = static_cast<unsigned int>(c - '0');
        xf = xi;
    }
    while (!real) {
        c = lookChar();
        if (isDigit(c)) {
            getChar();
            xi = xi * 10u + static_cast<unsigned int>(c - '0');
            xf = xf * 10 + (c - '0');
        } else if (c == '.') {
            getChar();
            real = true;
        } else {
            break;
        }
    }
    if (!real) {
        return obj->initInt(static_cast<int>(neg ? 0u - xi : xi));
    }
    double scale = 0.1;
    while (true) {
        c = lookChar();
        if (c == '-') {
            // A minus inside the fraction is dropped, as other readers do.
            error(errSyntaxWarning, getPos(), "Badly formatted number");
            getChar();
            continue;
        }
        if (!isDigit(c)) {
            break;
        }
        getChar();
        xf += scale * (c - '0');
        scale *= 0.1;
    }
    return obj->initReal(neg ? -xf : xf);
}

Object* Lexer::getLiteralString(Object* obj)
{
    TokenText text(tokBuf);
    int depth = 1;
    bool done = false;
    while (!done) {
        int c = getChar();
        int c2 = EOF;
        switch (c) {
        case EOF:
            error(errSyntaxError, getPos(), "Unterminated string");
            done = true;
            break;
        case '(':
            ++depth;
            c2 = c;
            break;
        case ')':
            if (--depth == 0) {
                done = true;
            } else {
                c2 = c;
            }
            break;
        case '\\':
            switch (c = getChar()) {
            case 'n':
                c2 = '\n';
                break;
            case 'r':
                c2 = '\r';
                break;
            case 't':
                c2 = '\t';
                break;
            case 'b':
                c2 = '\b';
                break;
            case 'f':
                c2 = '\f';
                break;
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
                c2 = c - '0';
                c = lookChar();
                if (c >= '0' && c <= '7') {
                    getChar();
                    c2 = (c2 << 3) + (c - '0');
                    c = lookChar();
                    if (c >= '0' && c <= '7') {
                        getChar();
                        c2 = (c2 << 3) + (c - '0');
                    }
                }
                c2 &= 0xff;
                break;
            case '\r':
                if (lookChar() == '\n') {
                    getChar();
                }
                break;
            case '\n':
                break;
            case EOF:
                error(errSyntaxError, getPos(), "Unterminated string");
                done = true;
                break;
            default:
                c2 = c;
                break;
            }
            break;
        default:
            c2 = c;
            break;
        }
        if (c2 != EOF) {
            text.add(static_cast<char>(c2));
        }
    }
    return obj->initString(text.take());
}

Object* Lexer::getName(Object* obj)
{
    TokenText text(tokBuf);
    int c;
    while (isRegular(c = lookChar())) {
        getChar();
        if (c == '#') {
            int hi = hexDigitValue(lookChar());
            if (hi >= 0) {
                getChar();
                int c3 = getChar();
                int lo = hexDigitValue(c3);
                if (lo >= 0) {
                    c = (hi << 4) | lo;
                } else {
                    error(errSyntaxError, getPos(), "Illegal digit in hex char in name");
                    c = hi << 4;
                }
            }
        }
        text.add(static_cast<char>(c));
    }
    std::unique_ptr<GString> s(text.take());
    // The name's text ends at its first NUL ('#00').
    return obj->initName(s->getCString());
}

Object* Lexer::getHexString(Object* obj)
{
    TokenText text(tokBuf);
    int digits = 0;
    int byte = 0;
    while (true) {
        int c = getChar();
        if (c == '>') {
            break;
        }
        if (c == EOF) {
            error(errSyntaxError, getPos(), "Unterminated hex string");
            break;
        }
        if (kCharClass[c] == 1) {
            continue;
        }
        int v = hexDigitValue(c);
        if (v < 0) {
            error(errSyntaxError, getPos(), "Illegal character <{0:02x}> in hex string", c);
            v = 0;
        }
        byte = (byte << 4) | v;
        if (++digits == 2) {
            text.add(static_cast<char>(byte));
            byte = 0;
            digits = 0;
        }
    }
    if (digits == 1) {
        text.add(static_cast<char>(byte << 4));
    }
    return obj->initString(text.take());
}

Object* Lexer::getKeyword(int c, Object* obj)
{
    int n = 0;
    tokBuf[n++] = static_cast<char>(c);
    while (isRegular(c = lookChar())) {
        getChar();
        if (n == kTokBufSize - 1) {
            error(errSyntaxError, getPos(), "Command token too long");
            break;
        }
        tokBuf[n++] = static_cast<char>(c);
    }
    tokBuf[n] = '\0';
    if (!std::strcmp(tokBuf, "true")) {
        return obj->initBool(true);
    }
    if (!std::strcmp(tokBuf, "false")) {
        return obj->initBool(false);
    }
    if (!std::strcmp(tokBuf, "null")) {
        return obj->initNull();
    }
    return obj->initCmd(tokBuf);
}
