#include "pdf/streams/jbig2/JBIG2CodeTable.h"

#include "pdf/document/base/gmem.h"

JBIG2CodeTable::~JBIG2CodeTable()
{
    gfree(table);
}
