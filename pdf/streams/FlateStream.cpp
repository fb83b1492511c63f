#include "pdf/streams/FlateStream.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/EmbedStream.h"
#include "pdf/streams/StreamPredictor.h"

FlateStream::FlateStream(Stream* strA, int predictor, int columns, int colors, int bits)
    : FilterStream(strA), pred(nullptr), buf{}, index(0), remain(0), codeBuf(0),
      codeSize(0), codeLengths{}, litCodeTab{nullptr, 0}, distCodeTab{nullptr, 0},
      compressedBlock(false), blockLen(0), endOfBlock(true), eof(true),
      exactInput(dynamic_cast<EmbedStream*>(strA) != nullptr)
{
    if (predictor != 1) {
        pred = new StreamPredictor(this, predictor, columns, colors, bits);
        if (!pred->isOk()) {
            delete pred;
            pred = nullptr;
        }
    }
}

FlateStream::~FlateStream()
{
    freeCodeTabs();
    delete pred;
    delete str;
}

void FlateStream::reset()
{
    index = 0;
    remain = 0;
    codeBuf = 0;
    codeSize = 0;
    compressedBlock = false;
    blockLen = 0;
    endOfBlock = true;
    eof = true;
    // A distance reaching before the first byte reads zeros on every pass, not the end of the
    // previous pass.
    std::memset(buf, 0, sizeof(buf));
    if (pred) {
        pred->reset();
    }
    str->reset();

    int cmf = str->getChar();
    int flg = str->getChar();
    if (cmf == EOF || flg == EOF) {
        return;
    }
    if ((cmf & 0x0f) != 8) {
        error(errSyntaxError, sourcePos(), "Unknown compression method in flate stream");
        return;
    }
    if (((cmf << 8) + flg) % 31 != 0) {
        error(errSyntaxError, sourcePos(), "Bad FCHECK in flate stream");
        return;
    }
    if (flg & 0x20) {
        error(errSyntaxError, sourcePos(), "FDICT bit set in flate stream");
        return;
    }
    eof = false;
}

int FlateStream::predGetChar()
{
    return pred->getChar();
}

int FlateStream::lookChar()
{
    if (pred) {
        return pred->lookChar();
    }
    while (remain == 0) {
        if (endOfBlock && eof) {
            return EOF;
        }
        readSome();
    }
    return buf[index];
}

int FlateStream::getBlock(char* blk, int size)
{
    if (pred) {
        return pred->getBlock(blk, size);
    }
    int n = 0;
    while (n < size) {
        if (remain == 0) {
            if (endOfBlock && eof) {
                break;
            }
            readSome();
            continue;
        }
        int m = size - n;
        if (m > remain) {
            m = remain;
        }
        if (m > flateWindow - index) {
            m = flateWindow - index;
        }
        std::memcpy(blk + n, buf + index, static_cast<size_t>(m));
        index = (index + m) & flateMask;
        remain -= m;
        n += m;
    }
    return n;
}

void FlateStream::readSome()
{
    if (endOfBlock && !startBlock()) {
        return;
    }
    if (!compressedBlock) {
        int want = blockLen < flateWindow ? blockLen : flateWindow;
        int got = 0;
        int pos = index;
        while (got < want) {
            int piece = want - got;
            if (piece > flateWindow - pos) {
                piece = flateWindow - pos;
            }
            int n = str->getBlock(reinterpret_cast<char*>(buf + pos), piece);
            if (n < 0) {
                n = 0;
            }
            got += n;
            pos = (pos + n) & flateMask;
            if (n < piece) {
                // The data ends inside the stored block: keep what came.
                endOfBlock = eof = true;
                break;
            }
        }
        remain = got;
        blockLen -= want;
        if (blockLen == 0) {
            endOfBlock = true;
        }
        return;
    }

    int code = getHuffmanCodeWord(&litCodeTab);
    if (code == EOF) {
        goto err;
    }
    if (code < 256) {
        buf[index] = static_cast<unsigned char>(code);
        remain = 1;
        return;
    }
    if (code == 256) {
        endOfBlock = true;
        remain = 0;
        return;
    }
    {
        const FlateDecodeEntry& lenCode = lengthDecode[code - 257];
        int len = lenCode.first;
        if (lenCode.bits > 0) {
            int extra = getCodeWord(lenCode.bits);
            if (extra == EOF) {
                goto err;
            }
            len += extra;
        }
        int distSym = getHuffmanCodeWord(&distCodeTab);
        if (distSym == EOF || distSym >= flateMaxDistCodes) {
            goto err;
        }
        const FlateDecodeEntry& distCode = distDecode[distSym];
        int dist = distCode.first;
        if (distCode.bits > 0) {
            int extra = getCodeWord(distCode.bits);
            if (extra == EOF) {
                goto err;
            }
            dist += extra;
        }
        int src = (index - dist) & flateMask;
        if (dist >= len && src + len <= flateWindow && index + len <= flateWindow) {
            // No byte of the copy is one it writes itself.
            std::memmove(buf + index, buf + src, static_cast<size_t>(len));
        } else {
            for (int k = 0, dst = index; k < len; ++k) {
                buf[dst] = buf[src];
                dst = (dst + 1) & flateMask;
                src = (src + 1) & flateMask;
            }
        }
        remain = len;
        return;
    }

err:
    error(errSyntaxError, sourcePos(), "Unexpected end of file in flate stream");
    endOfBlock = eof = true;
    remain = 0;
}

bool FlateStream::startBlock()
{
    freeCodeTabs();
    remain = 0;

    int blockHdr = getCodeWord(3);
    if (blockHdr == EOF) {
        // Data that simply stops between two blocks (or before the first) holds no bits at
        // all; that ends the stream quietly.
        if (codeSize > 0) {
            goto errHeader;
        }
        endOfBlock = eof = true;
        return false;
    }
    if (blockHdr & 1) {
        eof = true;
    }
    switch (blockHdr >> 1) {
    case 0: {
        compressedBlock = false;
        int b[4];
        for (int& v : b) {
            if ((v = getStoredHeaderByte()) == EOF) {
                goto errHeader;
            }
        }
        codeBuf = 0;
        codeSize = 0;
        blockLen = b[0] | (b[1] << 8);
        int nlen = b[2] | (b[3] << 8);
        if ((blockLen ^ nlen) != 0xffff) {
            error(errSyntaxError, sourcePos(), "Bad uncompressed block length in flate stream");
        }
        break;
    }
    case 1:
        compressedBlock = true;
        litCodeTab = fixedLitCodeTab;
        distCodeTab = fixedDistCodeTab;
        break;
    case 2:
        compressedBlock = true;
        if (!readDynamicCodes()) {
            endOfBlock = eof = true;
            return false;
        }
        break;
    default:
        goto errHeader;
    }
    endOfBlock = false;
    return true;

errHeader:
    error(errSyntaxError, sourcePos(), "Bad block header in flate stream");
    endOfBlock = eof = true;
    return false;
}

int FlateStream::getStoredHeaderByte()
{
    // The header's remaining bits pad the byte; whole bytes the bit reader took ahead are
    // the start of LEN.
    int pad = codeSize & 7;
    codeBuf >>= pad;
    codeSize -= pad;
    if (codeSize >= 8) {
        int c = static_cast<int>(codeBuf & 0xff);
        codeBuf >>= 8;
        codeSize -= 8;
        return c;
    }
    return str->getChar();
}

int FlateStream::getHuffmanCodeWord(const FlateHuffmanTab* tab)
{
    unsigned int mask = (1u << tab->maxLen) - 1;
    while (codeSize < tab->maxLen) {
        if (exactInput && codeSize > 0) {
            // The bits held may already be a whole code; the entries of a code repeat for
            // every value of the bits above it, and those bits are zero here.
            const FlateCode& e = tab->codes[codeBuf & mask];
            if (e.len != 0 && e.len <= codeSize) {
                break;
            }
        }
        int c = str->getChar();
        if (c == EOF) {
            break;
        }
        codeBuf |= static_cast<unsigned int>(c) << codeSize;
        codeSize += 8;
    }
    if (codeSize == 0) {
        return EOF;
    }
    const FlateCode& e = tab->codes[codeBuf & mask];
    if (e.len == 0 || e.len > codeSize) {
        return EOF;
    }
    codeBuf >>= e.len;
    codeSize -= e.len;
    return e.val;
}

int FlateStream::getCodeWord(int n)
{
    while (codeSize < n) {
        int c = str->getChar();
        if (c == EOF) {
            return EOF;
        }
        codeBuf |= static_cast<unsigned int>(c) << codeSize;
        codeSize += 8;
    }
    int v = static_cast<int>(codeBuf & ((1u << n) - 1));
    codeBuf >>= n;
    codeSize -= n;
    return v;
}

void FlateStream::freeCodeTabs()
{
    if (litCodeTab.codes && litCodeTab.codes != fixedLitCodeTab.codes) {
        gfree(const_cast<FlateCode*>(litCodeTab.codes));
    }
    if (distCodeTab.codes && distCodeTab.codes != fixedDistCodeTab.codes) {
        gfree(const_cast<FlateCode*>(distCodeTab.codes));
    }
    litCodeTab = {nullptr, 0};
    distCodeTab = {nullptr, 0};
}

int FlateStream::sourcePos()
{
    return static_cast<int>(str->getPos());
}

GString* FlateStream::getPSFilter(int psLevel, const char* indent)
{
    if (psLevel < 3 || pred) {
        return nullptr;
    }
    GString* s = str->getPSFilter(psLevel, indent);
    if (!s) {
        return nullptr;
    }
    s->append(indent)->append("<< >> /FlateDecode filter\n");
    return s;
}

bool FlateStream::isBinary(bool)
{
    return str->isBinary(true);
}
