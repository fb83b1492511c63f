// The page's pictures that touch or overlap, merged into one picture each.
#include "docx/analysis/page/QVDocxPage.h"
#include "foundation/containers/QVArray.h"

void QVDocxPage::convertImages2ImageIfNeed()
{ }

QVArray* QVDocxPage::findIntersectImagesGroups(QVArray*, bool)
{
    return new QVArray();
}

QVArray* QVDocxPage::findIntersectImages(QVArray*, bool)
{
    return new QVArray();
}
