#include "tools/pdf-inspect/InspectPageCommands.h"

#include <cstdio>

int runFonts(XPDFDocument*, int)
{
    std::fputs("pdf-inspect: fonts is not available yet\n", stderr);
    return 1;
}
