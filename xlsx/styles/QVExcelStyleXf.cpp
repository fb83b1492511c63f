/*
 * Serializes one cell format record as an `xf` element with a nested `alignment`, through a
 * streaming XML writer. Two public methods produce the cell style and cell format variants; both
 * send the apply flags and alignment names through the same file-local helpers. They read the
 * record without changing it, so one instance can be written repeatedly, and a null writer
 * produces no output.
 */
#include "xlsx/styles/QVExcelStyleXf.h"

#include <typeinfo>

#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Any nonzero flag is written as "1", so a stored 2 also gives "1"; a zero flag leaves its
// attribute out rather than writing "0".
void writeApplyFlags(QVXMLFileWriter* writer, const QVExcelStyleXf& xf)
{
    if (xf.applyAlignment) {
        writer->writeAttribute("applyAlignment", "1");
    }
    if (xf.applyFont) {
        writer->writeAttribute("applyFont", "1");
    }
    if (xf.applyNumberFormat) {
        writer->writeAttribute("applyNumberFormat", "1");
    }
    if (xf.applyFill) {
        writer->writeAttribute("applyFill", "1");
    }
    if (xf.applyBorder) {
        writer->writeAttribute("applyBorder", "1");
    }
    if (xf.applyProtection) {
        writer->writeAttribute("applyProtection", "1");
    }
}

void writeName(QVXMLFileWriter* writer, const char* attribute, const char* name, size_t size)
{
    // The record's arrays are filled by bounded copies; an unterminated one is not written.
    bool terminated = false;
    // The scan stops at the first terminator and never reads past size. With size 4, the bytes l,
    // e, f, t hold no terminator, so the attribute is left out.
    for (size_t i = 0; i < size && !terminated; ++i) {
        terminated = name[i] == '\0';
    }
    // Testing terminated first also keeps name[0] from being read when size is 0.
    if (terminated && name[0] != '\0') {
        writer->writeAttribute(attribute, name);
    }
}

} // namespace

QVExcelStyleXf::QVExcelStyleXf() : alignment(QVExcel_CreateExcelXFAlignment("left", "center", true))
{ }

QVExcelStyleXf* QVExcelStyleXf::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelStyleXf::idClassName()
{
    // The operand is the pointer type, so the result is an implementation-defined name that need
    // not match className().
    return typeid(QVExcelStyleXf*).name();
}

const char* QVExcelStyleXf::className()
{
    return "QVExcelStyleXf";
}

QVExcelStyleXf* QVExcelStyleXf::defaultXf()
{
    return new QVExcelStyleXf();
}

void QVExcelStyleXf::writeCellStyleXfWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("xf");
    writer->writeAttributeFormat("numFmtId", "%d", numFmtId);
    writer->writeAttributeFormat("fontId", "%d", fontId);
    writer->writeAttributeFormat("fillId", "%d", fillId);
    writer->writeAttributeFormat("borderId", "%d", borderId);
    writeApplyFlags(writer, *this);
    // Attributes belong to the start tag being written, so those of `xf` must all come before this
    // nested element opens.
    writer->writeStartElement("alignment");
    writeName(writer, "vertical", alignment.vertical, sizeof(alignment.vertical));
    writeName(writer, "horizontal", alignment.horizontal, sizeof(alignment.horizontal));
    writer->writeEndElement();
    writer->writeEndElement();
}

void QVExcelStyleXf::writeCellXfWithXMLWriter(QVXMLFileWriter* writer, bool wrapText)
{
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("xf");
    writer->writeAttributeFormat("numFmtId", "%d", numFmtId);
    writer->writeAttributeFormat("fontId", "%d", fontId);
    writer->writeAttributeFormat("fillId", "%d", fillId);
    writer->writeAttributeFormat("borderId", "%d", borderId);
    writer->writeAttributeFormat("xfId", "%d", xfId);
    writeApplyFlags(writer, *this);
    writer->writeStartElement("alignment");
    writeName(writer, "horizontal", alignment.horizontal, sizeof(alignment.horizontal));
    writeName(writer, "vertical", alignment.vertical, sizeof(alignment.vertical));
    if (wrapText) {
        writer->writeAttribute("wrapText", "1");
    }
    // The first call closes `alignment`, the second `xf`.
    writer->writeEndElement();
    writer->writeEndElement();
}
