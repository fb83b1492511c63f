#include "docx/writers/text2docx/QVText2DocxProperty.h"

#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/writers/QVTextFileWriter.h"

namespace {

constexpr int32_t kKindSectProperty = 1;
constexpr int32_t kKindBlankParagraph = 2;

} // namespace

QVText2DocxProperty::QVText2DocxProperty()
    : pProperty(QVText2DocxUtilities::defaultPProperty()),
      rProperty(QVText2DocxUtilities::defaultRProperty()),
      sectProperty(QVText2DocxUtilities::defaultSectPropertyHidden())
{ }

QVText2DocxProperty* QVText2DocxProperty::copy()
{
    auto* property = new QVText2DocxProperty();
    property->kind = kind;
    property->pProperty = pProperty;
    property->rProperty = rProperty;
    property->sectProperty = sectProperty;
    return property;
}

void QVText2DocxProperty::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (kind == kKindSectProperty) {
        QVText2DocxUtilities::WriteSectProperty(sectProperty, writer);
    } else if (kind == kKindBlankParagraph) {
        QVText2DocxUtilities::Write1BlankParagraphWithProperty(pProperty, rProperty, sectProperty,
                                                               writer);
    }
}

void QVText2DocxProperty::writeWithWriter_TXT(QVTextFileWriter* writer, bool)
{
    if (writer == nullptr) {
        return;
    }
    const int breaks = kind == kKindSectProperty ? 1 : kind == kKindBlankParagraph ? 2 : 0;
    for (int i = 0; i < breaks; ++i) {
        writer->writeLineBreak();
    }
}

QVText2DocxProperty* QVText2DocxProperty::NewWriteSectProperty(QVDocx_SectPr sectPr)
{
    auto* property = new QVText2DocxProperty();
    property->kind = kKindSectProperty;
    property->sectProperty = sectPr;
    return property;
}

QVText2DocxProperty* QVText2DocxProperty::NewWrite1BlankParagraphWithProperty(QVDocx_PPr pPr,
                                                                              QVDocx_RPr rPr,
                                                                              QVDocx_SectPr sectPr)
{
    auto* property = new QVText2DocxProperty();
    property->kind = kKindBlankParagraph;
    property->pProperty = pPr;
    property->rProperty = rPr;
    property->sectProperty = sectPr;
    return property;
}
