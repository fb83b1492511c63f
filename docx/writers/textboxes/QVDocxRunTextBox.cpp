#include "docx/writers/textboxes/QVDocxRunTextBox.h"

#include <typeinfo>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/textboxes/QVDocxTextShapeVML.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Bounds (exclusive) of the rotation groups of the vote.
bool within(float value, float low, float high)
{
    return value > low && value < high;
}

// Size of the mark of the one paragraph of an empty box, in half points: 6 points.
const char* const kEmptyBoxMarkSize = "12";

} // namespace

QVDocxRunTextBox::QVDocxRunTextBox() : paragraphs(new QVArray()), pageSections(new QVArray())
{ }

QVDocxRunTextBox::~QVDocxRunTextBox()
{
    QVReleaseAndClear(pictInfo);
    QVReleaseAndClear(paragraphs);
    QVReleaseAndClear(pageSections);
}

QVDocxRunTextBox* QVDocxRunTextBox::copy()
{
    auto* copied = new QVDocxRunTextBox();
    copied->rProperty = rProperty;
    copied->pageRotation = pageRotation;
    copied->isOCR = isOCR;
    QVReleaseAndClear(copied->paragraphs);
    copied->paragraphs = paragraphs->retain();
    QVReleaseAndClear(copied->pageSections);
    copied->pageSections = pageSections->retain();
    copied->pictInfo = pictInfo != nullptr ? pictInfo->copy() : nullptr;
    return copied;
}

QVDocxRunTextBox* QVDocxRunTextBox::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunTextBox::idClassName()
{
    return typeid(QVDocxRunTextBox*).name();
}

const char* QVDocxRunTextBox::className()
{
    return "QVDocxRunTextBox";
}

QVRect QVDocxRunTextBox::displayRect()
{
    return pictInfo != nullptr ? pictInfo->textBoxRect() : QVRectZero;
}

QVDocxRunPictInfo* QVDocxRunTextBox::getPictInfo()
{
    return pictInfo;
}

void QVDocxRunTextBox::setPictInfo(QVDocxTextBoxInfo* info)
{
    if (info != nullptr) {
        info->retain();
    }
    QVReleaseAndClear(pictInfo);
    pictInfo = info;
}

QVArray* QVDocxRunTextBox::allRunTextArray()
{
    auto* result = new QVArray();
    const bool bySections = pageSections->count() > 0;
    QVArray* parts = bySections ? pageSections : paragraphs;
    for (int64_t i = 0; i < parts->count(); ++i) {
        QVObject* part = parts->objectAtIndex(static_cast<long>(i));
        QVArray* runs = nullptr;
        if (auto* section = dynamic_cast<QVDocxPageSection*>(part)) {
            runs = section->collectAllRunTextArray();
        } else if (auto* paragraph = dynamic_cast<QVDocxParagraph*>(part)) {
            runs = paragraph->collectAllRunTextArray();
        }
        if (runs != nullptr) {
            result->addObjectsFromArray(runs);
            runs->release();
        }
    }
    return result;
}

int QVDocxRunTextBox::RotationOfRunTextBoxArray(QVArray* textBoxes)
{
    static const int kAngles[4] = {0, 90, 180, 270};
    int64_t counts[4] = {0, 0, 0, 0};
    for (int64_t i = 0; textBoxes != nullptr && i < textBoxes->count(); ++i) {
        auto* box = dynamic_cast<QVDocxRunTextBox*>(textBoxes->objectAtIndex(static_cast<long>(i)));
        const float r = box != nullptr && box->pictInfo != nullptr ? box->pictInfo->rotation : 0;
        if (within(r, 85, 95)) {
            ++counts[1];
        } else if (within(r, 175, 185)) {
            ++counts[2];
        } else if (within(r, 265, 275)) {
            ++counts[3];
        } else {
            ++counts[0];
        }
    }
    int best = 0;
    for (int g = 1; g < 4; ++g) {
        // Strictly more: a tie keeps the earlier angle, upright first.
        if (counts[g] > counts[best]) {
            best = g;
        }
    }
    return kAngles[best];
}

void QVDocxRunTextBox::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer != nullptr) {
        _writeTextBox(writer);
    }
}

void QVDocxRunTextBox::_writeTextBox(QVXMLFileWriter* writer)
{
    const char* w = gl_namespace_xmlns_w;
    const char* v = gl_namespace_xmlns_v;
    // A box without an info is written at the origin with no size.
    QVDocxTextBoxInfo* info = pictInfo != nullptr ? pictInfo->retain() : new QVDocxTextBoxInfo();
    const float r = info->rotation;
    const double x = info->displayX;
    const double y = info->displayY;
    const double width = info->displayWidth;
    const double height = info->displayHeight;

    QVDocxTextShapeVML::WriteRunStart(writer, rProperty);

    QVString* style = new QVString();
    style->appendFormat("position:%s;", "absolute");
    style->appendFormat("left:%0.0f;", 0.0);
    style->appendFormat("text-align:%s;", "left");
    style->appendFormat("mso-position-horizontal-relative:%s;", "page");
    if (r == 90.0f || r == 180.0f || r == 270.0f) {
        // A turned box is placed by the corner that rotation about its centre brings there.
        const bool quarter = r == 270.0f;
        style->appendFormat("margin-left:%0.0fpt;", quarter ? x : x - width);
        style->appendFormat("margin-top:%0.0fpt;", quarter ? y - height : y);
        style->appendFormat("width:%0.0fpt;", width);
        style->appendFormat("height:%0.0fpt;", height);
        style->appendFormat("mso-position-vertical-relative:%s;", "page");
    } else {
        style->appendFormat("margin-left:%0.0fpt;", x);
        style->appendFormat("width:%0.0fpt;", width);
        style->appendFormat("height:%0.0fpt;", height);
        if (anchorParagraph != nullptr) {
            const double top = static_cast<double>(anchorParagraph->contentFrame.origin.y) -
                               static_cast<double>(anchorParagraph->yBefore);
            style->appendFormat("mso-position-vertical-relative:%s;", "paragraph");
            style->appendFormat("margin-top:%0.0fpt;", y - top);
        } else {
            style->appendFormat("mso-position-vertical-relative:%s;", "page");
            style->appendFormat("margin-top:%0.2fpt;", y);
        }
    }
    style->appendFormat("z-index:%ld;", static_cast<long>(zIndex()));
    if (r == 180.0f) {
        style->appendFormat("rotation:%s;", "180");
        style->appendChars("mso-wrap-edited:f;");
    }
    const QVEdgeInsets wrap = info->wrapDistance;
    style->appendFormat("mso-wrap-style:%s;", "square");
    style->appendFormat("mso-wrap-distance-left:%0.0fpt;", static_cast<double>(wrap.left));
    style->appendFormat("mso-wrap-distance-top:%0.0fpt;", static_cast<double>(wrap.top));
    style->appendFormat("mso-wrap-distance-right:%0.0fpt;", static_cast<double>(wrap.right));
    style->appendFormat("mso-wrap-distance-bottom:%0.0fpt;", static_cast<double>(wrap.bottom));
    style->appendFormat("v-text-anchor:%s", "top");

    QVDocxTextShapeVML::WriteShapeStart(writer, "TextBox 1", "_x0000_t202",
                                        QVString::CharsOf(style), info, true);
    style->release();

    const char* flow = "mso-fit-shape-to-text:t";
    if (r == 90.0f) {
        flow = "layout-flow:vertical;mso-layout-flow-alt:right-to-left";
    } else if (r == 180.0f) {
        flow = "layout-flow:horizontal;mso-layout-flow-alt:left-to-right";
    } else if (r == 270.0f) {
        flow = "layout-flow:vertical;mso-layout-flow-alt:bottom-to-top";
    }
    writer->writeStartElementWithNamespace(v, "textbox");
    writer->writeAttribute("style", flow);
    writer->writeAttribute("inset", "0pt,0pt,0pt,0pt");
    writer->writeStartElementWithNamespace(w, "txbxContent");
    _writeParagraphs(writer);
    writer->writeEndElement();
    writer->writeEndElement();

    QVDocxTextShapeVML::WriteShapeEnd(writer);
    info->release();
}

void QVDocxRunTextBox::_writeParagraphs(QVXMLFileWriter* writer)
{
    if (pageSections->count() > 0) {
        for (int64_t i = 0; i < pageSections->count(); ++i) {
            auto* section =
                dynamic_cast<QVDocxPageSection*>(pageSections->objectAtIndex(static_cast<long>(i)));
            if (section != nullptr) {
                section->writeWithXMLWriter(writer, false);
            }
        }
        return;
    }
    if (paragraphs->count() > 0) {
        for (int64_t i = 0; i < paragraphs->count(); ++i) {
            auto* paragraph =
                dynamic_cast<QVDocxParagraph*>(paragraphs->objectAtIndex(static_cast<long>(i)));
            if (paragraph != nullptr) {
                paragraph->convertToWriteRunArrayFloatRunPict();
                paragraph->writeWithXMLWriter(writer);
            }
        }
        return;
    }
    // A box needs one paragraph to be valid; a small mark keeps it from growing.
    const char* w = gl_namespace_xmlns_w;
    writer->writeStartElementWithNamespace(w, "p");
    writer->writeStartElementWithNamespace(w, "pPr");
    writer->writeStartElementWithNamespace(w, "rPr");
    for (const char* name : {"sz", "szCs"}) {
        writer->writeStartElementWithNamespace(w, name);
        writer->writeAttributeWithNamespace(w, "val", kEmptyBoxMarkSize);
        writer->writeEndElement();
    }
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
}

void QVDocxRunTextBox::writeWithWriter_TXT(QVTextFileWriter* writer, bool)
{
    if (writer == nullptr) {
        return;
    }
    writer->write("{");
    if (pageSections->count() > 0) {
        for (int64_t i = 0; i < pageSections->count(); ++i) {
            auto* section =
                dynamic_cast<QVDocxPageSection*>(pageSections->objectAtIndex(static_cast<long>(i)));
            if (section != nullptr) {
                section->writeWithWriter_TXT(writer, false);
            }
        }
    } else {
        for (int64_t i = 0; i < paragraphs->count(); ++i) {
            auto* paragraph =
                dynamic_cast<QVDocxParagraph*>(paragraphs->objectAtIndex(static_cast<long>(i)));
            if (paragraph != nullptr) {
                paragraph->convertToWriteRunArrayFloatRunPict();
                paragraph->writeWithWriter_TXT(writer, false);
            }
        }
    }
    writer->write("}");
}
