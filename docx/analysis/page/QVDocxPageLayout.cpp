// The layout stage: lines, bands and columns of the page body, its margins and its sections.
#include "docx/analysis/page/QVDocxPage.h"

void QVDocxPage::createPageWithColumn()
{ }

QVDocx_PgMar QVDocxPage::bestPgMarWithMaxPGMar(QVDocx_PgMar maxMargins)
{
    return maxMargins;
}
