// Text boxes the page makes from runs of its own: oversized initials (and, later, annotations
// and text inside shapes).
#include "docx/analysis/page/QVDocxPage.h"

QVDocxRunTextBox* QVDocxPage::NewTextBoxWithRunTextArray(QVArray*, QVDocxPage*)
{
    return nullptr;
}
