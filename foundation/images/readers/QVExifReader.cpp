// The first image directory of an Exif block: a TIFF header ("II" little-endian or "MM"
// big-endian, 42, the directory's offset), then 12-byte entries of tag, type, count and a value
// that stands in the entry when it fits in 4 bytes, elsewhere in the block otherwise.
#include "foundation/images/readers/QVExifReader.h"

#include <cstdint>

namespace {

constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagXResolution = 0x011A;
constexpr uint16_t kTagYResolution = 0x011B;
constexpr uint16_t kTagResolutionUnit = 0x0128;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeRational = 5;
constexpr uint16_t kUnitInch = 2;
constexpr uint16_t kUnitCentimetre = 3;
constexpr double kCentimetresPerInch = 2.54;
constexpr size_t kHeaderBytes = 8;
constexpr size_t kEntryBytes = 12;
// Above this a stated resolution is not a photo's: the page it gives would be a speck.
constexpr double kHighestDpi = 1e6;

class Block {
public:
    Block(const unsigned char* data, size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian)
    { }
    bool has(size_t offset, size_t bytes) const
    {
        return offset <= size_ && bytes <= size_ - offset;
    }
    uint16_t u16(size_t at) const
    {
        return bigEndian_ ? uint16_t((data_[at] << 8) | data_[at + 1])
                          : uint16_t(data_[at] | (data_[at + 1] << 8));
    }
    uint32_t u32(size_t at) const
    {
        return bigEndian_ ? (uint32_t(u16(at)) << 16) | u16(at + 2)
                          : uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16);
    }

private:
    const unsigned char* data_;
    size_t size_;
    bool bigEndian_;
};

// The value of a RATIONAL entry, 0 when it cannot be read or its denominator is 0.
double rational(const Block& block, size_t entry)
{
    if (block.u16(entry + 2) != kTypeRational || block.u32(entry + 4) < 1) {
        return 0;
    }
    const size_t at = block.u32(entry + 8);
    if (!block.has(at, 8)) {
        return 0;
    }
    const uint32_t denominator = block.u32(at + 4);
    return denominator == 0 ? 0 : double(block.u32(at)) / denominator;
}

double dpiOrNone(double value)
{
    return value > 0 && value <= kHighestDpi ? value : 0;
}

} // namespace

bool QVReadExif(const unsigned char* data, size_t size, QVExifFacts* facts)
{
    *facts = QVExifFacts();
    if (data == nullptr || size < kHeaderBytes) {
        return false;
    }
    bool bigEndian;
    if (data[0] == 'I' && data[1] == 'I') {
        bigEndian = false;
    } else if (data[0] == 'M' && data[1] == 'M') {
        bigEndian = true;
    } else {
        return false;
    }
    const Block block(data, size, bigEndian);
    const size_t directory = block.u32(4);
    if (block.u16(2) != 42 || !block.has(directory, 2)) {
        return false;
    }
    // Entries past the end of the block are not there, whatever the count says.
    const size_t stated = block.u16(directory);
    const size_t room = (size - directory - 2) / kEntryBytes;
    const size_t count = stated < room ? stated : room;
    double x = 0;
    double y = 0;
    uint16_t unit = kUnitInch; // the default the TIFF structure gives
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = directory + 2 + i * kEntryBytes;
        const uint16_t tag = block.u16(entry);
        const bool oneShort = block.u16(entry + 2) == kTypeShort && block.u32(entry + 4) >= 1;
        if (tag == kTagOrientation && oneShort) {
            const uint16_t value = block.u16(entry + 8);
            facts->orientation = value >= 1 && value <= 8 ? value : 1;
        } else if (tag == kTagResolutionUnit && oneShort) {
            unit = block.u16(entry + 8);
        } else if (tag == kTagXResolution) {
            x = rational(block, entry);
        } else if (tag == kTagYResolution) {
            y = rational(block, entry);
        }
    }
    const double factor = unit == kUnitInch ? 1 : unit == kUnitCentimetre ? kCentimetresPerInch : 0;
    facts->horizontalDpi = dpiOrNone(x * factor);
    facts->verticalDpi = dpiOrNone(y * factor);
    return true;
}
