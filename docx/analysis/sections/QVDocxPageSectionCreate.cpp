#include "docx/analysis/sections/QVDocxPageSection.h"
