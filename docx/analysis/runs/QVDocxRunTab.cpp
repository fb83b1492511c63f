#include "docx/analysis/runs/QVDocxRunTab.h"

#include <typeinfo>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "foundation/writers/QVXMLFileWriter.h"

QVDocxRunTab::QVDocxRunTab() = default;

QVDocxRunTab::~QVDocxRunTab() = default;

QVDocxRunTab* QVDocxRunTab::copy()
{
    auto* copied = new QVDocxRunTab();
    copied->rProperty = rProperty;
    copied->tabPosition = tabPosition;
    copied->tabWidth = tabWidth;
    copied->isOCR = isOCR;
    return copied;
}

QVDocxRunTab* QVDocxRunTab::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunTab::idClassName()
{
    return typeid(QVDocxRunTab*).name();
}

const char* QVDocxRunTab::className()
{
    return "QVDocxRunTab";
}

QVDocxRunTab* QVDocxRunTab::RunTapWithTabPostion(float position, float width)
{
    auto* tab = new QVDocxRunTab();
    tab->tabPosition = position;
    tab->tabWidth = width;
    return tab;
}

void QVDocxRunTab::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    const char* w = gl_namespace_xmlns_w;
    writer->writeStartElementWithNamespace(w, "r");
    QVDocxUtilities::WriteRProperty(rProperty, writer);
    writer->writeStartElementWithNamespace(w, "tab");
    writer->writeEndElement();
    writer->writeEndElement();
}

void QVDocxRunTab::writeWithWriter_TXT(QVTextFileWriter* writer, bool)
{
    writer->write("  ");
}

void QVDocxRunTab::writeTabPropertyWithXMLWriter(QVXMLFileWriter* writer)
{
    const char* w = gl_namespace_xmlns_w;
    writer->writeStartElementWithNamespace(w, "tab");
    writer->writeAttributeWithNamespace(w, "val", "left");
    const float twips = tabPosition * 20.0f;
    writer->writeAttributeWithNamespaceFormat(w, "pos", "%0.0f", static_cast<double>(twips));
    writer->writeEndElement();
}
