/*
 * Base behaviour shared by the slide elements: it holds the paragraphs and the writer, and drives
 * the write hooks. The writer stays retained until the next write or the destructor, so the hooks
 * can borrow it.
 */
#include "pptx/shapes/QVPPTXShape.h"

#include <typeinfo>

#include "foundation/writers/QVXMLFileWriter.h"
#include "pptx/text/QVPPTXParagraph.h"

QVPPTXShape::QVPPTXShape(int number, QVPPTX_Shape_Type kind)
    : number(number), kind(kind), bodyProperty(QVPPTXUtilities::defaultTextBodyProperty())
{ }

QVPPTXShape::~QVPPTXShape()
{
    QVReleaseAndClear(writer_);
    for (QVPPTXParagraph* paragraph : paragraphs_) {
        paragraph->release();
    }
}

QVPPTXShape* QVPPTXShape::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXShape::idClassName()
{
    return typeid(QVPPTXShape*).name();
}

const char* QVPPTXShape::className()
{
    return "QVPPTXShape";
}

void QVPPTXShape::addParagraph(QVPPTXParagraph* paragraph)
{
    if (paragraph != nullptr) {
        paragraphs_.push_back(paragraph->retain());
    }
}

void QVPPTXShape::keepWriter(QVXMLFileWriter* writer)
{
    // The new writer is retained before the old one is released, since successive writes may pass
    // the same writer.
    if (writer != nullptr) {
        writer->retain();
    }
    QVReleaseAndClear(writer_);
    writer_ = writer;
}

void QVPPTXShape::writeShapeWith(QVXMLFileWriter* writer)
{
    // Must come before the hooks, which take no argument and reach the writer through writer().
    keepWriter(writer);
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("p:sp");
    write_nvSpPr();
    write_spPr();
    write_style();
    write_txBody();
    writer->writeEndElement();
}
