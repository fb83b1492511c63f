#include "docx/writers/textboxes/QVDocxRunTextPath.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "docx/writers/pictures/QVDocxTextPathInfo.h"
#include "docx/writers/textboxes/QVDocxTextShapeVML.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"

namespace {

// VML fill opacity is a 16.16 fixed-point fraction written with a trailing "f".
constexpr double kOpacityUnit = 65792.0;

bool installedFont(QVString* name)
{
    return QVPDFFontUtilities::SystemFont_IsFontNameExist(name, true);
}

std::atomic<QVDocxRunTextPath::FontLookup> gFontLookup{installedFont};

bool isInstalled(const char* name)
{
    if (name == nullptr || name[0] == 0) {
        return false;
    }
    QVString* string = new QVString(static_cast<long>(std::strlen(name)), name);
    const bool found = gFontLookup.load()(string);
    string->release();
    return found;
}

} // namespace

void QVDocxRunTextPath::SetFontLookup(FontLookup lookup)
{
    gFontLookup.store(lookup != nullptr ? lookup : installedFont);
}

QVDocxRunTextPath::QVDocxRunTextPath() : text(new QVString())
{ }

QVDocxRunTextPath::~QVDocxRunTextPath()
{
    QVReleaseAndClear(pictInfo);
    QVReleaseAndClear(text);
}

QVDocxRunTextPath* QVDocxRunTextPath::copy()
{
    auto* copied = new QVDocxRunTextPath();
    copied->rProperty = rProperty;
    copied->pageRotation = pageRotation;
    copied->setText(text);
    copied->pictInfo = pictInfo != nullptr ? pictInfo->copy() : nullptr;
    return copied;
}

QVDocxRunTextPath* QVDocxRunTextPath::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunTextPath::idClassName()
{
    return typeid(QVDocxRunTextPath*).name();
}

const char* QVDocxRunTextPath::className()
{
    return "QVDocxRunTextPath";
}

QVRect QVDocxRunTextPath::displayRect()
{
    return pictInfo != nullptr ? pictInfo->textBoxRect() : QVRectZero;
}

QVDocxRunPictInfo* QVDocxRunTextPath::getPictInfo()
{
    return pictInfo;
}

void QVDocxRunTextPath::setPictInfo(QVDocxTextPathInfo* info)
{
    if (info != nullptr) {
        info->retain();
    }
    QVReleaseAndClear(pictInfo);
    pictInfo = info;
}

void QVDocxRunTextPath::setText(QVString* value)
{
    QVString* next = value != nullptr ? new QVString(value) : new QVString();
    QVReleaseAndClear(text);
    text = next;
}

void QVDocxRunTextPath::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer != nullptr) {
        _writeTextPath(writer);
    }
}

void QVDocxRunTextPath::_writeTextPath(QVXMLFileWriter* writer)
{
    const char* v = gl_namespace_xmlns_v;
    const char* o = gl_namespace_xmlns_o;
    QVDocxTextShapeVML::WriteRunStart(writer, rProperty);

    // A font that is not installed is drawn in its installed replacement, which the run keeps.
    QVDocx_RPr substituted = rProperty;
    if (!isInstalled(substituted.fontName) && isInstalled(substituted.replacementFontNames[0])) {
        if (substituted.upperCase) {
            QVString* upper = text->uppercaseString();
            setText(upper);
        }
        qv_utf8_copy(substituted.fontName, sizeof substituted.fontName,
                     substituted.replacementFontNames[0]);
        qv_utf8_copy(substituted.fontNameHAnsi, sizeof substituted.fontNameHAnsi,
                     substituted.replacementFontNames[1]);
        qv_utf8_copy(substituted.fontNameCS, sizeof substituted.fontNameCS,
                     substituted.replacementFontNames[2]);
        qv_utf8_copy(substituted.fontNameEastAsia, sizeof substituted.fontNameEastAsia,
                     substituted.replacementFontNames[3]);
    }
    rProperty = substituted;

    QVDocxTextPathInfo* info = pictInfo != nullptr ? pictInfo->retain() : new QVDocxTextPathInfo();
    QVString* style = new QVString();
    style->appendFormat("position:%s;", "absolute");
    style->appendFormat("left:%0.2f;", 0.0);
    style->appendFormat("text-align:%s;", "left");
    style->appendFormat("margin-left:%0.2fpt;", static_cast<double>(info->displayX));
    style->appendFormat("margin-top:%0.2fpt;", static_cast<double>(info->displayY));
    style->appendFormat("width:%0.2fpt;", std::fabs(static_cast<double>(info->displayWidth)));
    style->appendFormat("height:%0.2fpt;", std::fabs(static_cast<double>(info->displayHeight)));
    style->appendFormat("mso-position-horizontal-relative:%s;", "page");
    style->appendFormat("mso-position-vertical-relative:%s;", "page");
    if (info->rotation != 0.0f) {
        style->appendFormat("rotation:%0.0f;", static_cast<double>(info->rotation));
    }
    if (info->flipX && info->flipY) {
        style->appendChars("flip:x y;");
    } else if (info->flipX) {
        style->appendChars("flip:x;");
    } else if (info->flipY) {
        style->appendChars("flip:y;");
    }
    style->appendFormat("z-index:%ld", static_cast<long>(zIndex()));

    QVDocxTextShapeVML::WriteShapeStart(writer, "TextPath 1", "_x0000_t136",
                                        QVString::CharsOf(style), info, false);
    style->release();
    if (info->alpha < 1.0f) {
        // Clamped: an alpha from the file may be anything.
        const double alpha = info->alpha > 0.0f ? static_cast<double>(info->alpha) : 0.0;
        writer->writeStartElementWithNamespace(v, "fill");
        writer->writeAttributeFormat("opacity", "%0.0ff", alpha * kOpacityUnit);
        writer->writeEndElement();
    }
    writer->writeStartElementWithNamespace(o, "extrusion");
    writer->writeAttributeWithNamespace(v, "ext", "view");
    writer->writeAttribute("autorotationcenter", "t");
    writer->writeEndElement();
    QVString* pathStyle = QVDocxUtilities::TextPathStyleForRProperty(rProperty);
    writer->writeStartElementWithNamespace(v, "textpath");
    writer->writeAttribute("style", QVString::CharsOf(pathStyle));
    writer->writeAttribute("string", QVString::CharsOf(text));
    writer->writeEndElement();
    if (pathStyle != nullptr) {
        pathStyle->release();
    }
    QVDocxTextShapeVML::WriteShapeEnd(writer);
    info->release();
}

void QVDocxRunTextPath::writeWithWriter_TXT(QVTextFileWriter* writer, bool)
{
    if (writer == nullptr) {
        return;
    }
    writer->write("[");
    writer->write(text);
    writer->write("]");
}
