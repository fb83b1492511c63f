// The page's write lists: every section builds its own once tables are known.
#include "docx/analysis/page/QVDocxPage.h"

void QVDocxPage::createPageXMLObjects()
{ }
