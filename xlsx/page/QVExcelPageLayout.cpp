#include "xlsx/page/QVExcelPage.h"
