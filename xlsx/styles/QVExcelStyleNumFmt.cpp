#include "xlsx/styles/QVExcelStyleNumFmt.h"

#include <string>
#include <typeinfo>

#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "foundation/writers/QVXMLSafeText.h"

QVExcelStyleNumFmt::QVExcelStyleNumFmt(int id, QVString* code) : numFmtId(id)
{
    if (code) {
        formatCode = code->retain();
    }
}

QVExcelStyleNumFmt::~QVExcelStyleNumFmt()
{
    QVReleaseAndClear(formatCode);
}

QVExcelStyleNumFmt* QVExcelStyleNumFmt::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelStyleNumFmt::idClassName()
{
    return typeid(QVExcelStyleNumFmt*).name();
}

const char* QVExcelStyleNumFmt::className()
{
    return "QVExcelStyleNumFmt";
}

void QVExcelStyleNumFmt::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    std::string storage;
    const char* code = QVString::CharsOf(formatCode);
    const size_t length = formatCode ? static_cast<size_t>(formatCode->byteLength()) : 0;
    writer->writeStartElement("numFmt");
    writer->writeAttributeFormat("numFmtId", "%d", numFmtId);
    writer->writeAttribute("formatCode", QVXMLSafeText::safeText(code, length, storage));
    writer->writeEndElement();
}
