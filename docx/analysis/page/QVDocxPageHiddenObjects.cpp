// What a large opaque shape or picture hides when it is drawn over the page's earlier content.
#include "docx/analysis/page/QVDocxPage.h"

void QVDocxPage::removeAllObjectsHiddenBehindInRect(QVRect rect)
{
    _removeTextsHiddenBehindInRect(rect);
    _removePathsHiddenBehindInRect(rect);
    _removeImagesHiddenBehindInRect(rect);
}

void QVDocxPage::_removeTextsHiddenBehindInRect(QVRect)
{ }
void QVDocxPage::_removePathsHiddenBehindInRect(QVRect)
{ }
void QVDocxPage::_removeImagesHiddenBehindInRect(QVRect)
{ }
