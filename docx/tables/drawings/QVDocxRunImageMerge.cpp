// Pictures that belong together, and their merging into one picture.
#include "docx/tables/drawings/QVDocxRunImage.h"

QVDocxRunImage* QVDocxRunImage::FindBigRectRunImage(QVArray*)
{
    return nullptr;
}
QVDocxRunImage* QVDocxRunImage::isIntersectWithOtherImages(QVArray*, bool)
{
    return nullptr;
}
bool QVDocxRunImage::IsIntersect(QVDocxRunImage*, QVDocxRunImage*, bool)
{
    return false;
}
QVDocxRunImage* QVDocxRunImage::MergeRunImageArray2RunImage(QVArray*, QVSize, int)
{
    return nullptr;
}
QVString* QVDocxRunImage::MergeRunImageArray2File(QVArray*, QVSize, QVTransform, QVRect*, QVSize*,
                                                  const char*, QVString*)
{
    return nullptr;
}
QVArray* QVDocxRunImage::_CreateXPDFImageFromRunImageArray(QVArray*)
{
    return nullptr;
}
