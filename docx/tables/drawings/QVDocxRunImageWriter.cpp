// The WordprocessingML forms of a picture run.
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/writers/properties/QVDocxWordVersion.h"

void QVDocxRunImage::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    writeWithXMLWriterVersion(writer, gl_wordVersion);
}

void QVDocxRunImage::writeWithXMLWriterVersion(QVXMLFileWriter*, int)
{ }
