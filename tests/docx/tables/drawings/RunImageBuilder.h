// Picture runs built by hand for the tests of picture grouping, merging and writing: a run with
// its display rectangle, scan index and file, and small PNG files to merge.
#pragma once

#include <string>

#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "foundation/text/QVString.h"

namespace imagetest {

// A picture run (owned by the caller) shown in (x, y, width, height), drawn at scanIndex, for
// the file at path (none when empty); its info's name is "photo".
inline QVDocxRunImage* newImage(float x, float y, float width, float height, int64_t scanIndex = 0,
                                const std::string& path = "", bool shading = false)
{
    auto* image = new QVDocxRunImage();
    auto* info = new QVDocxImageInfo();
    info->displayX = x;
    info->displayY = y;
    info->displayWidth = width;
    info->displayHeight = height;
    info->transform = QVTransformMake(width, 0, 0, height, x, y);
    auto* name = new QVString(-1, "photo");
    info->setImageID(name);
    name->release();
    image->setPictInfo(info);
    info->release();
    image->setPdfScanIndex(static_cast<long>(scanIndex));
    image->isShading = shading;
    if (!path.empty()) {
        auto* file = new QVString(static_cast<long>(path.size()), path.c_str());
        image->setImagePath(file);
        file->release();
    }
    return image;
}

} // namespace imagetest
