#include "imaging/canvas/ScanlineCoverage.h"

#include <algorithm>

void ScanlineCoverage::prepare()
{
    m_words.clear();
    m_raster.clear();
    m_rasterStride = 0;
    m_rowCount = 0;
    m_minX = 0;
    m_minY = 0;
    m_maxX = -1;
    m_maxY = -1;
    m_cursor = 0;
    m_shiftX = 0;
    m_shiftY = 0;
}

void ScanlineCoverage::compact()
{
    m_words.shrink_to_fit();
    m_raster.shrink_to_fit();
}

void ScanlineCoverage::keepRaster()
{
    m_raster.clear();
    m_rasterStride = 0;
    if (empty()) {
        return;
    }
    // The box's sides are within the device's int range; their product is taken in 64 bits.
    const int64_t width = int64_t(m_maxX) - m_minX + 1;
    const int64_t height = int64_t(m_maxY) - m_minY + 1;
    const int64_t stride = (width + kRasterGroup - 1) / kRasterGroup * kRasterGroup;
    if (uint64_t(stride) * uint64_t(height) > kMaxRasterBytes) {
        return;
    }
    m_rasterStride = int(stride);
    m_raster.assign(size_t(stride) * size_t(height), 0);
    forEachRow([this](int y, uint32_t count, auto span, const unsigned char* covers) {
        unsigned char* row = m_raster.data() + size_t(y - m_minY) * size_t(m_rasterStride);
        for (uint32_t i = 0; i < count; ++i) {
            const Span s = span(i);
            unsigned char* at = row + (s.x - m_minX);
            if (s.len < 0) {
                std::fill(at, at - s.len, *covers++);
            } else {
                std::copy(covers, covers + s.len, at);
                covers += s.len;
            }
        }
    });
}

void ScanlineCoverage::widen(int x1, int x2, int y)
{
    if (m_maxX < m_minX) { // the first span
        m_minX = x1;
        m_maxX = x2;
        m_minY = m_maxY = y;
        return;
    }
    m_minX = std::min(m_minX, x1);
    m_maxX = std::max(m_maxX, x2);
    m_minY = std::min(m_minY, y);
    m_maxY = std::max(m_maxY, y);
}
