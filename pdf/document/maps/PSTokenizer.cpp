#include "pdf/document/maps/PSTokenizer.h"

#include <cstdio>

#include "pdf/streams/Stream.h"

namespace {

// 1 = white space, 2 = delimiter, 0 = regular (bytes 128..255 included).
unsigned char charClass(int c)
{
    switch (c) {
    case 0:
    case '\t':
    case '\n':
    case '\f':
    case '\r':
    case ' ':
        return 1;
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
        return 2;
    default:
        return 0;
    }
}

} // namespace

PSTokenizer::PSTokenizer(int (*getCharFuncA)(void*), void* dataA)
    : getCharFunc(getCharFuncA), data(dataA), charBuf(-1)
{ }

bool PSTokenizer::getToken(char* buf, int size, int* length)
{
    int c;
    bool comment = false;
    // Skip white space and comments; a comment runs to the next CR or LF.
    while (true) {
        if ((c = getChar()) == -1) {
            buf[0] = '\0';
            *length = 0;
            return false;
        }
        if (comment) {
            if (c == '\r' || c == '\n') {
                comment = false;
            }
        } else if (c == '%') {
            comment = true;
        } else if (charClass(c) != 1) {
            break;
        }
    }

    int i = 0;
    // Characters past the buffer's room are read and dropped.
    auto store = [&](int ch) {
        if (i < size - 1) {
            buf[i++] = static_cast<char>(ch);
        }
    };
    store(c);
    if (c == '(') {
        bool backslash = false;
        while ((c = getChar()) != -1) {
            store(c);
            if (c == ')' && !backslash) {
                break;
            }
            backslash = c == '\\';
        }
    } else if (c == '<') {
        while ((c = getChar()) != -1) {
            if (charClass(c) != 1) {
                store(c);
            }
            if (c == '>') {
                break;
            }
        }
    } else if (c != '[' && c != ']') {
        while ((c = lookChar()) != -1 && charClass(c) == 0) {
            getChar();
            store(c);
        }
    }
    buf[i] = '\0';
    *length = i;
    return true;
}

int PSTokenizer::lookChar()
{
    if (charBuf < 0) {
        charBuf = (*getCharFunc)(data);
    }
    return charBuf;
}

int PSTokenizer::getChar()
{
    int c = charBuf;
    if (c < 0) {
        c = (*getCharFunc)(data);
    } else {
        charBuf = -1;
    }
    return c;
}

int psTokenizerGetCharFromText(void* data)
{
    const char** p = static_cast<const char**>(data);
    if (**p == '\0') {
        return -1;
    }
    return static_cast<unsigned char>(*(*p)++);
}

int psTokenizerGetCharFromFile(void* data)
{
    return std::fgetc(static_cast<FILE*>(data));
}

int psTokenizerGetCharFromStream(void* data)
{
    return static_cast<Stream*>(data)->getChar();
}
