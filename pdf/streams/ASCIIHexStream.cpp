#include "pdf/streams/ASCIIHexStream.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/TextTokens.h"

namespace {

// The white space of the "C" locale; ASCIIHex data skips exactly these.
bool isHexSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

ASCIIHexStream::ASCIIHexStream(Stream* strA) : FilterStream(strA), buf(EOF), eof(false)
{ }

ASCIIHexStream::~ASCIIHexStream()
{
    delete str;
}

void ASCIIHexStream::reset()
{
    str->reset();
    buf = EOF;
    eof = false;
}

int ASCIIHexStream::lookChar()
{
    if (buf != EOF) {
        return buf;
    }
    if (eof) {
        return EOF;
    }
    int c1;
    do {
        c1 = str->getChar();
    } while (isHexSpace(c1));
    if (c1 == '>') {
        eof = true;
        return EOF;
    }
    int c2;
    do {
        c2 = str->getChar();
    } while (isHexSpace(c2));
    if (c2 == '>') {
        // An odd final digit stands for its high nibble.
        eof = true;
        c2 = '0';
    }
    int x1 = hexDigitValue(c1);
    if (x1 < 0) {
        if (c1 == EOF) {
            eof = true;
        } else {
            error(errSyntaxError, static_cast<int>(str->getPos()),
                  "Illegal character <{0:02x}> in ASCIIHex stream", c1);
        }
        x1 = 0;
    }
    int x2 = hexDigitValue(c2);
    if (x2 < 0) {
        if (c2 == EOF) {
            eof = true;
            x1 = 0;
        } else {
            error(errSyntaxError, static_cast<int>(str->getPos()),
                  "Illegal character <{0:02x}> in ASCIIHex stream", c2);
        }
        x2 = 0;
    }
    buf = (x1 << 4) | x2;
    return buf;
}

GString* ASCIIHexStream::getPSFilter(int psLevel, const char* indent)
{
    if (psLevel < 2) {
        return nullptr;
    }
    GString* s = str->getPSFilter(psLevel, indent);
    if (!s) {
        return nullptr;
    }
    s->append(indent)->append("/ASCIIHexDecode filter\n");
    return s;
}

bool ASCIIHexStream::isBinary(bool)
{
    return str->isBinary(false);
}
