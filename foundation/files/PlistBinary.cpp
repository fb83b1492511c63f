// The binary ("bplist00") form of property lists. Layout: a header, the objects, a table of
// object offsets and a 32-byte trailer; every number is big-endian. The file is hostile:
// every offset, count, reference and size is checked before use.
#include <algorithm>
#include <cstring>

#include "foundation/files/Plist.h"

namespace {

constexpr long long kHeaderSize = 8;
constexpr long long kTrailerSize = 32;
// Nesting deeper than this is no real document; the walk is recursive.
constexpr int kMaxDepth = 512;
// Shared references let a small file expand into a huge tree; no real list comes near this.
constexpr long long kMaxValues = 1LL << 20;

} // namespace

namespace Plist {

std::vector<unsigned char> PlistBinaryHelper::getRange(const unsigned char* data,
                                                       long long dataSize, long long index,
                                                       long long size)
{
    if (data == nullptr || dataSize < 0 || index < 0 || size < 0 || index > dataSize ||
        size > dataSize - index) {
        throw Error("Out of bounds getRange");
    }
    return std::vector<unsigned char>(data + index, data + index + size);
}

std::vector<unsigned char> PlistBinaryHelper::getRange(const std::vector<unsigned char>& data,
                                                       long long index, long long size)
{
    long long dataSize = static_cast<long long>(data.size());
    if (index < 0 || size < 0 || index > dataSize || size > dataSize - index) {
        throw Error("Out of bounds getRange");
    }
    return std::vector<unsigned char>(data.begin() + index, data.begin() + index + size);
}

std::vector<unsigned char> PlistBinaryHelper::regulateNullBytes(
    const std::vector<unsigned char>& bytes, unsigned int minBytes)
{
    std::vector<unsigned char> result(bytes);
    while (result.size() > minBytes && result.back() == 0) {
        result.pop_back();
    }
    while (result.size() < minBytes) {
        result.push_back(0);
    }
    return result;
}

double PlistBinaryHelper::bytesToDouble(const std::vector<unsigned char>& bytes, bool littleEndian)
{
    if (bytes.size() != 8) {
        throw Error("Plist: real size not supported");
    }
    std::vector<unsigned char> ordered(bytes);
    if (!littleEndian) {
        std::reverse(ordered.begin(), ordered.end());
    }
    double value;
    memcpy(&value, ordered.data(), sizeof value);
    return value;
}

std::vector<unsigned char> PlistBinaryHelper::doubleToBytes(double value, bool littleEndian)
{
    std::vector<unsigned char> bytes(8);
    memcpy(bytes.data(), &value, 8);
    if (!littleEndian) {
        std::reverse(bytes.begin(), bytes.end());
    }
    return bytes;
}

} // namespace Plist

using Plist::Error;
using Plist::PlistBinaryHelper;

namespace {

// A big-endian unsigned number of 1 to 8 bytes.
unsigned long long bigEndian(const std::vector<unsigned char>& bytes)
{
    unsigned long long value = 0;
    for (unsigned char b : bytes) {
        value = (value << 8) | b;
    }
    return value;
}

// A big-endian entry of any width kept to its low 32 bits (what regulateNullBytes with 4
// bytes keeps), read in place: references are the bulk of a list.
unsigned int readRef(const std::vector<unsigned char>& table, long long position, int size)
{
    long long tableSize = static_cast<long long>(table.size());
    if (position < 0 || size < 0 || position > tableSize || size > tableSize - position) {
        throw Error("Out of bounds getRange");
    }
    uint32_t value = 0;
    for (int i = 0; i < size; i++) {
        value = (value << 8) | table[static_cast<size_t>(position + i)];
    }
    return value;
}

// The integer object at position: its value and its byte count (without the marker).
long long readInteger(const std::vector<unsigned char>& objects, long long position, int* byteCount)
{
    unsigned char marker = PlistBinaryHelper::getRange(objects, position, 1)[0];
    if ((marker & 0xF0) != 0x10) {
        throw Error("Plist: integer expected");
    }
    int exponent = marker & 0x0F;
    if (exponent > 4) {
        throw Error("Plist: integer size not supported");
    }
    int size = 1 << exponent;
    std::vector<unsigned char> bytes = PlistBinaryHelper::getRange(objects, position + 1, size);
    if (byteCount) {
        *byteCount = size;
    }
    if (size <= 4) {
        return static_cast<long long>(bigEndian(bytes));
    }
    // 8 bytes are the signed value, 16 bytes their low 64 bits.
    std::vector<unsigned char> low(bytes.end() - 8, bytes.end());
    return static_cast<long long>(bigEndian(low));
}

void appendUTF8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Big-endian UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUTF8(const std::vector<unsigned char>& bytes)
{
    std::string out;
    size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; i++) {
        unsigned u = (static_cast<unsigned>(bytes[2 * i]) << 8) | bytes[2 * i + 1];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            unsigned next = (static_cast<unsigned>(bytes[2 * i + 2]) << 8) | bytes[2 * i + 3];
            if (next >= 0xDC00 && next <= 0xDFFF) {
                appendUTF8(out, (((u & 0x3FF) << 10) | (next & 0x3FF)) + 0x10000);
                i++;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        appendUTF8(out, u);
    }
    return out;
}

class BinaryParser {
public:
    explicit BinaryParser(const PlistHelperData& d) : d_(d), onPath_(d._offsetTable.size(), false)
    { }

    Plist::Object parseObject(unsigned int ref, int depth)
    {
        if (ref >= d_._offsetTable.size()) {
            throw Error("Plist: object reference out of range");
        }
        if (depth > kMaxDepth) {
            throw Error("Plist: nesting too deep");
        }
        if (onPath_[ref]) {
            throw Error("Plist: object reference cycle");
        }
        if (++values_ > kMaxValues) {
            throw Error("Plist: too many values");
        }
        long long offset = d_._offsetTable[ref];
        if (offset >= static_cast<long long>(d_._objectTable.size())) {
            throw Error("Plist: object offset out of range");
        }
        onPath_[ref] = true;
        Plist::Object result = parseAt(offset, depth);
        onPath_[ref] = false;
        return result;
    }

private:
    Plist::Object parseAt(long long offset, int depth)
    {
        const std::vector<unsigned char>& objects = d_._objectTable;
        unsigned char marker = objects[static_cast<size_t>(offset)];
        switch (marker & 0xF0) {
        case 0x00:
            if (marker == 0x08) {
                return Plist::Object(false);
            }
            if (marker == 0x09) {
                return Plist::Object(true);
            }
            if (marker == 0x00) {
                throw Error("Plist: null byte encountered, unsure how to parse");
            }
            if (marker == 0x0F) {
                throw Error("Plist: fill byte encountered, unsure how to parse");
            }
            throw Error(std::string("Plist: unknown header ") + static_cast<char>(marker));
        case 0x10:
            return Plist::Object(readInteger(objects, offset, nullptr));
        case 0x20:
            return Plist::Object(parseReal(offset, marker));
        case 0x30: {
            Plist::Date date;
            date.setTimeFromAppleEpoch(PlistBinaryHelper::bytesToDouble(
                PlistBinaryHelper::getRange(objects, offset + 1, 8), false));
            return Plist::Object(date);
        }
        case 0x40: {
            long long header = 0;
            long long count = PlistBinaryReader::getCount(d_, offset, marker, &header);
            std::vector<unsigned char> bytes =
                PlistBinaryHelper::getRange(objects, offset + header, count);
            return Plist::Object(Plist::data_type(bytes.begin(), bytes.end()));
        }
        case 0x50: {
            long long header = 0;
            long long count = PlistBinaryReader::getCount(d_, offset, marker, &header);
            std::vector<unsigned char> bytes =
                PlistBinaryHelper::getRange(objects, offset + header, count);
            return Plist::Object(std::string(bytes.begin(), bytes.end()));
        }
        case 0x60: {
            long long header = 0;
            long long count =
                checkedCount(PlistBinaryReader::getCount(d_, offset, marker, &header), 2);
            return Plist::Object(
                utf16ToUTF8(PlistBinaryHelper::getRange(objects, offset + header, count * 2)));
        }
        case 0xA0: {
            long long header = 0;
            long long count = checkedCount(PlistBinaryReader::getCount(d_, offset, marker, &header),
                                           d_._objRefSize);
            PlistBinaryHelper::getRange(objects, offset + header, count * d_._objRefSize);
            Plist::array_type array;
            for (long long i = 0; i < count; i++) {
                unsigned int ref =
                    readRef(objects, offset + header + i * d_._objRefSize, d_._objRefSize);
                array.push_back(parseObject(ref, depth + 1));
            }
            return Plist::Object(std::move(array));
        }
        case 0xD0: {
            long long header = 0;
            long long count = checkedCount(PlistBinaryReader::getCount(d_, offset, marker, &header),
                                           2LL * d_._objRefSize);
            PlistBinaryHelper::getRange(objects, offset + header, count * 2 * d_._objRefSize);
            Plist::dictionary_type dict;
            long long keys = offset + header;
            long long values = keys + count * d_._objRefSize;
            for (long long i = 0; i < count; i++) {
                unsigned int keyRef = readRef(objects, keys + i * d_._objRefSize, d_._objRefSize);
                unsigned int valueRef =
                    readRef(objects, values + i * d_._objRefSize, d_._objRefSize);
                Plist::Object key = parseObject(keyRef, depth + 1);
                const std::string* name = key.get<std::string>();
                if (name == nullptr) {
                    throw Error("Error parsing dictionary.  Key can't be parsed as a string");
                }
                dict[*name] = parseObject(valueRef, depth + 1);
            }
            return Plist::Object(std::move(dict));
        }
        default:
            throw Error("This type is not supported");
        }
    }

    double parseReal(long long offset, unsigned char marker)
    {
        int exponent = marker & 0x0F;
        if (exponent == 3) {
            return PlistBinaryHelper::bytesToDouble(
                PlistBinaryHelper::getRange(d_._objectTable, offset + 1, 8), false);
        }
        if (exponent == 2) {
            // A 4-byte real is a single-precision float.
            unsigned long long bits =
                bigEndian(PlistBinaryHelper::getRange(d_._objectTable, offset + 1, 4));
            uint32_t word = static_cast<uint32_t>(bits);
            float value;
            memcpy(&value, &word, sizeof value);
            return static_cast<double>(value);
        }
        throw Error("Plist: real size not supported");
    }

    // A count of elements of elementSize bytes each that the object bytes could hold at all
    // (the exact range is checked by getRange).
    long long checkedCount(long long count, long long elementSize) const
    {
        if (count > static_cast<long long>(d_._objectTable.size()) / elementSize) {
            throw Error("Out of bounds getRange");
        }
        return count;
    }

    const PlistHelperData& d_;
    std::vector<bool> onPath_;
    long long values_ = 0;
};

} // namespace

long long PlistBinaryReader::getCount(const PlistHelperData& d, long long position,
                                      unsigned char marker, long long* headerLength)
{
    int nibble = marker & 0x0F;
    if (nibble != 0x0F) {
        if (headerLength) {
            *headerLength = 1;
        }
        return nibble;
    }
    int byteCount = 0;
    long long count = readInteger(d._objectTable, position + 1, &byteCount);
    if (count < 0) {
        throw Error("Out of bounds getRange");
    }
    if (headerLength) {
        *headerLength = 2 + byteCount;
    }
    return count;
}

void PlistBinaryReader::readPlist(const char* data, long long size, Plist::Object& out)
{
    if (data == nullptr || size < kHeaderSize + kTrailerSize) {
        throw Error("Plist: binary data too short");
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    std::vector<unsigned char> trailer =
        PlistBinaryHelper::getRange(bytes, size, size - kTrailerSize, kTrailerSize);

    PlistHelperData d;
    d._offsetByteSize = trailer[6];
    d._objRefSize = trailer[7];
    d._refCount = static_cast<int>(
        bigEndian(std::vector<unsigned char>(trailer.begin() + 12, trailer.begin() + 16)));
    unsigned long long tablePosition =
        bigEndian(std::vector<unsigned char>(trailer.begin() + 24, trailer.end()));
    if (d._offsetByteSize == 0 || d._objRefSize == 0) {
        throw Error("Plist: bad binary trailer");
    }
    if (tablePosition > static_cast<unsigned long long>(size - kTrailerSize)) {
        throw Error("Plist: bad binary trailer");
    }
    d._offsetTableOffset = static_cast<long long>(tablePosition);

    d._objectTable = PlistBinaryHelper::getRange(bytes, size, 0, d._offsetTableOffset);
    std::vector<unsigned char> table = PlistBinaryHelper::getRange(
        bytes, size, d._offsetTableOffset, size - kTrailerSize - d._offsetTableOffset);
    long long entries = static_cast<long long>(table.size()) / d._offsetByteSize;
    d._offsetTable.reserve(static_cast<size_t>(entries));
    for (long long i = 0; i < entries; i++) {
        d._offsetTable.push_back(readRef(table, i * d._offsetByteSize, d._offsetByteSize));
    }

    BinaryParser parser(d);
    out = parser.parseObject(0, 0);
}
