// Page 1 of a whole document through the presentation road: the slide parser (text boxes,
// pictures, re-rendered shadings and pattern fills, freeforms) and the slide part written into
// the work folder. Nothing may escape but the reader's allocation failure, and a slide that
// was built must be written.
#include "pptx/exporter/QVPPTXPDFExporter.h"
#include "tests/fuzz/FuzzPageRoad.h"
#include "tests/fuzz/FuzzTarget.h"

VC_FUZZ_TARGET(pptxpage)(const uint8_t* data, size_t size)
{
    return vcFuzzPageRoad<QVPPTXPDFExporter>("pptx", QVPPTXPDFExporter::kPageParserFamily, data,
                                             size);
}
