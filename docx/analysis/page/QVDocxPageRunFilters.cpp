#include "docx/analysis/page/QVDocxPageRunFilters.h"

#include "docx/analysis/page/QVDocxPage.h"

// The first stages of the page; each leaves the runs as they are until it is written.
void QVDocxPage::updateAllPDFScanIndex()
{ }
void QVDocxPage::optimizeAllRunTextPropertyIfNeed()
{ }
void QVDocxPage::filterAllRunTextArray()
{ }
void QVDocxPage::removeDuplicateRunTexts()
{ }
void QVDocxPage::mergeAllRunTextsByShowIndex(bool)
{ }
void QVDocxPage::mergeAllRunTextsIfNeed(bool)
{ }
