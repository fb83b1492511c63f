/*
 * Picks the title band's height; a negative view height gives 0, not a negative band.
 */
#include "app/list/QVTitleBarLook.h"

#include <algorithm>

int QVTitleBarLook::bandHeight(int titleBarHeight, int viewHeight)
{
    const int height = titleBarHeight > 0 ? titleBarHeight : kFallbackBandHeight;
    return std::min(height, std::max(viewHeight, 0));
}
