// Page 1 of a whole document through the word-processing road: the page analysis (text runs,
// text boxes and paths, drawings, pictures, tables, sections and paragraphs) of a DOCX
// conversion, its page written into the main part. Nothing may escape but the reader's
// allocation failure, and a page that was built must be written.
#include "docx/writers/exporter/QVDocxPDFExporter.h"
#include "tests/fuzz/FuzzPageRoad.h"
#include "tests/fuzz/FuzzTarget.h"

VC_FUZZ_TARGET(docxpage)(const uint8_t* data, size_t size)
{
    return vcFuzzPageRoad<QVDocxPDFExporter>("docx", QVDocxPDFExporter::kPageParserFamily, data,
                                             size);
}
