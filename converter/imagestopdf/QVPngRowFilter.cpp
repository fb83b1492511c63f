// The five PNG filters of ISO/IEC 15948, 9.2, with the choice per row of 12.8: the filter whose
// output, read as signed bytes, has the smallest sum of absolute values.
#include "converter/imagestopdf/QVPngRowFilter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

enum Filter : unsigned char { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

unsigned char paeth(int left, int above, int upperLeft)
{
    const int p = left + above - upperLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - above);
    const int pc = std::abs(p - upperLeft);
    if (pa <= pb && pa <= pc) {
        return static_cast<unsigned char>(left);
    }
    return static_cast<unsigned char>(pb <= pc ? above : upperLeft);
}

// One row through one filter into out (rowBytes bytes); answers the sum the choice compares.
uint64_t filterRow(Filter filter, const unsigned char* row, const unsigned char* above,
                   uint64_t rowBytes, int bpp, unsigned char* out)
{
    uint64_t sum = 0;
    for (uint64_t i = 0; i < rowBytes; ++i) {
        const int a = i >= uint64_t(bpp) ? row[i - uint64_t(bpp)] : 0;
        const int b = above != nullptr ? above[i] : 0;
        const int c = above != nullptr && i >= uint64_t(bpp) ? above[i - uint64_t(bpp)] : 0;
        int predicted = 0;
        switch (filter) {
        case kNone:
            break;
        case kSub:
            predicted = a;
            break;
        case kUp:
            predicted = b;
            break;
        case kAverage:
            predicted = (a + b) / 2;
            break;
        case kPaeth:
            predicted = paeth(a, b, c);
            break;
        }
        const auto value = static_cast<unsigned char>(row[i] - predicted);
        out[i] = value;
        sum += uint64_t(std::abs(static_cast<signed char>(value)));
    }
    return sum;
}

} // namespace

void QVPngFilterRow(const unsigned char* row, const unsigned char* above, uint64_t rowBytes,
                    int bytesPerPixel, unsigned char* out)
{
    // The filters are tried one after another into this row.
    std::vector<unsigned char> trial(static_cast<size_t>(rowBytes));
    const int bpp = bytesPerPixel < 1 ? 1 : bytesPerPixel;
    uint64_t bestSum = filterRow(kNone, row, above, rowBytes, bpp, out + 1);
    out[0] = kNone;
    for (Filter filter : {kSub, kUp, kAverage, kPaeth}) {
        const uint64_t sum = filterRow(filter, row, above, rowBytes, bpp, trial.data());
        if (sum < bestSum) {
            bestSum = sum;
            out[0] = filter;
            std::copy(trial.begin(), trial.end(), out + 1);
        }
    }
}
