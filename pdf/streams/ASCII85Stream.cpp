#include "pdf/streams/ASCII85Stream.h"

#include <cstdint>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"

namespace {

// PDF white space (ISO 32000-1, 7.2.2), which ASCII85 data may hold anywhere.
bool isPDFSpace(int c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

} // namespace

ASCII85Stream::ASCII85Stream(Stream* strA)
    : FilterStream(strA), c{}, b{}, index(0), n(0), eof(false)
{ }

ASCII85Stream::~ASCII85Stream()
{
    delete str;
}

void ASCII85Stream::reset()
{
    str->reset();
    index = n = 0;
    eof = false;
}

int ASCII85Stream::lookChar()
{
    if (index < n) {
        return b[index];
    }
    if (eof) {
        return EOF;
    }
    index = 0;
    do {
        c[0] = str->getChar();
    } while (isPDFSpace(c[0]));
    if (c[0] == '~' || c[0] == EOF) {
        eof = true;
        n = 0;
        return EOF;
    }
    if (c[0] == 'z') {
        b[0] = b[1] = b[2] = b[3] = 0;
        n = 4;
    } else {
        int k;
        for (k = 1; k < 5; ++k) {
            do {
                c[k] = str->getChar();
            } while (isPDFSpace(c[k]));
            if (c[k] == '~' || c[k] == EOF) {
                break;
            }
        }
        n = k - 1;
        if (k < 5) {
            eof = true;
            for (; k < 5; ++k) {
                c[k] = 0x21 + 84; // 'u', the largest digit
            }
        }
        // Five digits reach 85^5 - 1, more than four bytes hold: such a group is no
        // encoding of any data, so the data ends there rather than wrapping silently.
        // 64 bits hold any five characters, in or out of the alphabet.
        int64_t t = 0;
        for (int i = 0; i < 5; ++i) {
            t = t * 85 + (c[i] - 0x21);
        }
        if (t > 0xffffffffLL) {
            error(errSyntaxError, static_cast<int>(str->getPos()), "Bad ASCII85 group");
            eof = true;
            n = 0;
            return EOF;
        }
        for (int i = 3; i >= 0; --i) {
            b[i] = static_cast<int>(t & 0xff);
            t >>= 8;
        }
    }
    return n > 0 ? b[0] : EOF;
}

GString* ASCII85Stream::getPSFilter(int psLevel, const char* indent)
{
    if (psLevel < 2) {
        return nullptr;
    }
    GString* s = str->getPSFilter(psLevel, indent);
    if (!s) {
        return nullptr;
    }
    s->append(indent)->append("/ASCII85Decode filter\n");
    return s;
}

bool ASCII85Stream::isBinary(bool)
{
    return str->isBinary(false);
}
