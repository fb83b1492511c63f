#include "docx/analysis/sections/QVDocxPageSection.h"

void QVDocxPageSection::setColumnGroupArray(QVArray*)
{ }
