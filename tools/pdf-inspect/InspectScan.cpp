#include "tools/pdf-inspect/InspectPageCommands.h"

#include <cstdio>

int runScan(XPDFDocument*, int)
{
    std::fputs("pdf-inspect: scan is not available yet\n", stderr);
    return 1;
}

int runText(XPDFDocument*, int)
{
    std::fputs("pdf-inspect: text is not available yet\n", stderr);
    return 1;
}
