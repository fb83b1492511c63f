#include "imaging/canvas/ScanlineCoverage.h"

#include <algorithm>

void ScanlineCoverage::prepare()
{
    m_words.clear();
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
