#include "docx/writers/model/QVDocxProperty.h"

#include <typeinfo>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/writers/QVTextFileWriter.h"

namespace {

constexpr int32_t kKindSectProperty = 1;
constexpr int32_t kKindBlankParagraph = 2;

} // namespace

QVDocxProperty::QVDocxProperty()
    : pProperty(QVDocxUtilities::defaultPProperty()),
      rProperty(QVDocxUtilities::defaultRProperty()),
      sectProperty(QVDocxUtilities::defaultSectPropertyHidden())
{ }

QVDocxProperty::~QVDocxProperty() = default;

QVDocxProperty* QVDocxProperty::copy()
{
    auto* property = new QVDocxProperty();
    property->kind = kind;
    property->pProperty = pProperty;
    property->rProperty = rProperty;
    property->sectProperty = sectProperty;
    return property;
}

QVDocxProperty* QVDocxProperty::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxProperty::idClassName()
{
    return typeid(QVDocxProperty*).name();
}

const char* QVDocxProperty::className()
{
    return "QVDocxProperty";
}

void QVDocxProperty::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (kind == kKindBlankParagraph) {
        QVDocxUtilities::Write1BlankParagraphWithProperty(pProperty, rProperty, sectProperty,
                                                          writer);
    } else if (kind == kKindSectProperty) {
        QVDocxUtilities::WriteSectProperty(sectProperty, writer);
    }
}

void QVDocxProperty::writeWithWriter_TXT(QVTextFileWriter* writer, bool)
{
    if (!writer) {
        return;
    }
    if (kind == kKindSectProperty) {
        writer->writeLineBreak();
    } else if (kind == kKindBlankParagraph) {
        writer->writeLineBreak();
        writer->writeLineBreak();
    }
}

void QVDocxProperty::writeWithWriter_HTML(QVHTMLFileWriter*, bool)
{ }

QVDocxProperty* QVDocxProperty::NewWriteSectProperty(QVDocx_SectPr sectPr)
{
    auto* property = new QVDocxProperty();
    property->kind = kKindSectProperty;
    property->sectProperty = sectPr;
    return property;
}

QVDocxProperty* QVDocxProperty::NewWrite1BlankParagraphWithProperty(QVDocx_PPr pPr, QVDocx_RPr rPr,
                                                                    QVDocx_SectPr sectPr)
{
    auto* property = new QVDocxProperty();
    property->kind = kKindBlankParagraph;
    property->pProperty = pPr;
    property->rProperty = rPr;
    property->sectProperty = sectPr;
    return property;
}
