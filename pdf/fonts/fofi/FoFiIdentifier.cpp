#include "pdf/fonts/fofi/FoFiIdentifier.h"

#include <climits>
#include <cstdint>

FoFiFileType FoFiIdentifier::identifyMem(const char* file, int len)
{
    MemReader* reader = MemReader::make(file, len);
    FoFiFileType type = identify(reader);
    delete reader;
    return type;
}

FoFiFileType FoFiIdentifier::identifyFile(const char* fileName)
{
    FileReader* reader = FileReader::make(fileName);
    if (!reader) {
        return fofiFileError;
    }
    FoFiFileType type = identify(reader);
    delete reader;
    return type;
}

FoFiFileType FoFiIdentifier::identifyStream(int (*getChar)(void* data), void* data)
{
    StreamReader* reader = StreamReader::make(getChar, data);
    FoFiFileType type = identify(reader);
    delete reader;
    return type;
}

FoFiFileType FoFiIdentifier::identify(Reader* reader)
{
    if (reader->cmp(0, "%!PS-AdobeFont-1") || reader->cmp(0, "%!FontType1")) {
        return fofiFileType1Text;
    }
    unsigned int segLen = 0;
    if (reader->getByte(0) == 0x80 && reader->getByte(1) == 1 && reader->getU32LE(2, &segLen) &&
        ((segLen >= 16 && reader->cmp(6, "%!PS-AdobeFont-1")) ||
         (segLen >= 11 && reader->cmp(6, "%!FontType1")))) {
        return fofiFileType1Segmented;
    }
    unsigned int tag = 0;
    if ((reader->getU32BE(0, &tag) && tag == 0x00010000) || reader->cmp(0, "true")) {
        return fofiFileTrueType;
    }
    if (reader->cmp(0, "ttcf")) {
        return fofiFileTrueTypeCollection;
    }
    if (reader->cmp(0, "OTTO")) {
        return identifyOpenType(reader);
    }
    if (reader->getByte(0) == 1 && reader->getByte(1) == 0) {
        return identifyCFF(reader, 0);
    }
    if (reader->getByte(1) == 1 && reader->getByte(2) == 0) {
        return identifyCFF(reader, 1);
    }
    return fofiFileUnknown;
}

FoFiFileType FoFiIdentifier::identifyOpenType(Reader* reader)
{
    int nTables = 0;
    if (!reader->getU16BE(4, &nTables) || nTables == 0) {
        return fofiFileUnknown;
    }
    for (int i = 0; i < nTables; ++i) {
        int entry = 12 + 16 * i;
        if (!reader->cmp(entry, "CFF ")) {
            continue;
        }
        unsigned int offset = 0;
        if (!reader->getU32BE(entry + 8, &offset) || offset >= static_cast<unsigned int>(INT_MAX)) {
            return fofiFileUnknown;
        }
        FoFiFileType type = identifyCFF(reader, static_cast<int>(offset));
        if (type == fofiFileCFF8Bit) {
            return fofiFileOpenTypeCFF8Bit;
        }
        if (type == fofiFileCFFCID) {
            return fofiFileOpenTypeCFFCID;
        }
        return type;
    }
    return fofiFileUnknown;
}

namespace {

// A position computed from file values: usable when it lies in 0 to INT_MAX.
bool validPos(int64_t pos)
{
    return pos >= 0 && pos <= INT_MAX;
}

} // namespace

FoFiFileType FoFiIdentifier::identifyCFF(Reader* reader, int start)
{
    // Header: major version 1, minor 0, header size, offset size 1 to 4.
    if (!validPos(static_cast<int64_t>(start) + 3) || reader->getByte(start) != 1 ||
        reader->getByte(start + 1) != 0) {
        return fofiFileUnknown;
    }
    int hdrSize = reader->getByte(start + 2);
    int hdrOffSize = reader->getByte(start + 3);
    if (hdrSize < 0 || hdrOffSize < 1 || hdrOffSize > 4) {
        return fofiFileUnknown;
    }

    // Name INDEX: only its end is needed.
    int64_t pos = static_cast<int64_t>(start) + hdrSize;
    int n = 0;
    if (!validPos(pos + 3) || !reader->getU16BE(static_cast<int>(pos), &n)) {
        return fofiFileUnknown;
    }
    if (n == 0) {
        pos += 2;
    } else {
        int offSize = reader->getByte(static_cast<int>(pos + 2));
        if (offSize < 1 || offSize > 4) {
            return fofiFileUnknown;
        }
        int64_t lastPos = pos + 3 + static_cast<int64_t>(n) * offSize;
        unsigned int last = 0;
        if (!validPos(lastPos) || !reader->getUVarBE(static_cast<int>(lastPos), offSize, &last) ||
            last > static_cast<unsigned int>(INT_MAX)) {
            return fofiFileUnknown;
        }
        pos = pos + 2 + static_cast<int64_t>(n + 1) * offSize + last;
    }

    // Top DICT INDEX: locate its first entry.
    if (!validPos(pos + 3) || !reader->getU16BE(static_cast<int>(pos), &n) || n < 1) {
        return fofiFileUnknown;
    }
    int offSize = reader->getByte(static_cast<int>(pos + 2));
    if (offSize < 1 || offSize > 4) {
        return fofiFileUnknown;
    }
    unsigned int off0 = 0;
    unsigned int off1 = 0;
    if (!validPos(pos + 3 + 2 * offSize) ||
        !reader->getUVarBE(static_cast<int>(pos + 3), offSize, &off0) ||
        !reader->getUVarBE(static_cast<int>(pos + 3 + offSize), offSize, &off1) ||
        off0 > static_cast<unsigned int>(INT_MAX) || off1 > static_cast<unsigned int>(INT_MAX) ||
        off0 > off1) {
        return fofiFileUnknown;
    }
    int64_t base = pos + 2 + static_cast<int64_t>(n + 1) * offSize;
    int64_t dictStart = base + off0;
    int64_t dictEnd = base + off1;
    if (!validPos(dictStart) || !validPos(dictEnd)) {
        return fofiFileUnknown;
    }

    // A CID-keyed font's Top DICT starts with ROS: three integer operands, then 12 30.
    int64_t p = dictStart;
    for (int i = 0; i < 3; ++i) {
        if (!validPos(p)) {
            return fofiFileCFF8Bit;
        }
        int b = reader->getByte(static_cast<int>(p));
        if (b == 28) {
            p += 3;
        } else if (b == 29) {
            p += 5;
        } else if (b >= 247 && b <= 254) {
            p += 2;
        } else if (b >= 32 && b <= 246) {
            p += 1;
        } else {
            return fofiFileCFF8Bit;
        }
        if (p >= dictEnd) {
            return fofiFileCFF8Bit;
        }
    }
    if (p + 2 <= dictEnd && validPos(p + 1) && reader->getByte(static_cast<int>(p)) == 12 &&
        reader->getByte(static_cast<int>(p + 1)) == 30) {
        return fofiFileCFFCID;
    }
    return fofiFileCFF8Bit;
}
