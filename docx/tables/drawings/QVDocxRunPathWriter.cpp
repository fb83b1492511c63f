// The WordprocessingML forms of a path run.
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/properties/QVDocxWordVersion.h"

void QVDocxRunPath::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    writeWithXMLWriterVersion(writer, gl_wordVersion);
}

void QVDocxRunPath::writeWithXMLWriterVersion(QVXMLFileWriter*, int)
{ }
