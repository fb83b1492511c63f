// Page 1 of a whole document through the plain-text road: the word-processing page analysis
// of the text alone (the document asks for no graphics), its page written as text. Nothing may
// escape but the reader's allocation failure, and a page that was built must be written.
#include "docx/writers/exporter/QVDocxPDFExporter.h"
#include "tests/fuzz/FuzzPageRoad.h"
#include "tests/fuzz/FuzzTarget.h"

VC_FUZZ_TARGET(txtpage)(const uint8_t* data, size_t size)
{
    return vcFuzzPageRoad<QVDocxPDFExporter>("txt", QVDocxPDFExporter::kPageParserFamily, data,
                                             size);
}
