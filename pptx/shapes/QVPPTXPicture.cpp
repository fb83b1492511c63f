/*
 * Writes one picture as a p:pic element in three steps: the non-visual properties, the image
 * reference with its opacity, and the placement. The setters supply the relationship id and the
 * image info beforehand. writeShapeWith then keeps the writer, and the three hooks fetch it back
 * through writer(), so a hook can run only after a non-null writer has been kept. Without image
 * info the picture is still written, but with neither a:xfrm nor an opacity.
 */
#include "pptx/shapes/QVPPTXPicture.h"

#include <typeinfo>

#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "pptx/shapes/QVPPTXImageInfo.h"

using QVPPTXUtilities::WriteEmuAttribute;

namespace {

// The caller owns the copy. Null passes through, which is how the setters clear a field.
QVString* copyOf(QVString* value)
{
    return value != nullptr ? value->copy() : nullptr;
}

} // namespace

QVPPTXPicture::QVPPTXPicture(int number) : QVPPTXShape(number, QVPPTX_Shape_Picture)
{ }

QVPPTXPicture::~QVPPTXPicture()
{
    QVReleaseAndClear(relationId_);
    QVReleaseAndClear(imagePath_);
    QVReleaseAndClear(info_);
}

QVPPTXPicture* QVPPTXPicture::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXPicture::idClassName()
{
    return typeid(QVPPTXPicture*).name();
}

const char* QVPPTXPicture::className()
{
    return "QVPPTXPicture";
}

void QVPPTXPicture::setRelationId(QVString* value)
{
    // Copied before the old string is released, because value may be the picture's own string, as
    // relationId() hands it out.
    QVString* copied = copyOf(value);
    QVReleaseAndClear(relationId_);
    relationId_ = copied;
}

void QVPPTXPicture::setImagePath(QVString* value)
{
    QVString* copied = copyOf(value);
    QVReleaseAndClear(imagePath_);
    imagePath_ = copied;
}

void QVPPTXPicture::setImageInfo(QVPPTXImageInfo* info)
{
    // Retained before the old info is released, so setting the info already held cannot drop its
    // last reference.
    if (info != nullptr) {
        info->retain();
    }
    QVReleaseAndClear(info_);
    info_ = info;
}

void QVPPTXPicture::writeShapeWith(QVXMLFileWriter* writer)
{
    keepWriter(writer);
    // By this point keepWriter has already let go of an earlier writer, so a null call releases it
    // and writes nothing.
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("p:pic");
    // The schema fixes this child order: nvPicPr, blipFill, spPr.
    write_nvPicPr();
    write_blipFill();
    write_spPr();
    writer->writeEndElement();
}

void QVPPTXPicture::write_nvPicPr()
{
    QVXMLFileWriter* w = writer();
    w->writeStartElement("p:nvPicPr");
    w->writeStartElement("p:cNvPr");
    // The id and the visible name share one value: shape number 3 gives id 5 and "Picture 5".
    w->writeAttributeFormat("id", "%d", shapeId());
    w->writeAttributeFormat("name", "Picture %d", shapeId());
    w->writeEndElement();
    w->writeStartElement("p:cNvPicPr");
    w->writeStartElement("a:picLocks");
    w->writeAttribute("noChangeAspect", "0");
    w->writeAttribute("noChangeArrowheads", "0");
    w->writeEndElement();
    w->writeEndElement();
    w->writeEmptyElement("p:nvPr");
    w->writeEndElement();
}

void QVPPTXPicture::write_blipFill()
{
    QVXMLFileWriter* w = writer();
    const char* id = QVString::CharsOf(relationId_);
    w->writeStartElement("p:blipFill");
    w->writeStartElement("a:blip");
    w->writeAttribute("r:embed", id != nullptr ? id : "");
    w->writeAttribute("cstate", "print");
    // An opaque picture gets no a:alphaModFix, since a missing element already means full opacity.
    if (info_ != nullptr && info_->opacity < 1.0f) {
        w->writeStartElement("a:alphaModFix");
        // The amount is in thousandths of a percent, so an opacity of 0.5 is written as 50000.
        w->writeAttributeFormat("amt", "%0.0f", static_cast<double>(info_->opacity) * 100000.0);
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeEmptyElement("a:srcRect");
    w->writeStartElement("a:stretch");
    w->writeEmptyElement("a:fillRect");
    w->writeEndElement();
    w->writeEndElement();
}

void QVPPTXPicture::write_spPr()
{
    QVXMLFileWriter* w = writer();
    w->writeStartElement("p:spPr");
    w->writeAttribute("bwMode", "auto");
    if (info_ != nullptr) {
        w->writeStartElement("a:xfrm");
        // Angles are in 60000ths of a degree: 90 becomes 5400000. Zero is the schema default and
        // is left out.
        if (info_->rotation != 0.0f) {
            w->writeAttributeFormat("rot", "%0.0f", static_cast<double>(info_->rotation) * 60000.0);
        }
        if (info_->flipHorizontal) {
            w->writeAttribute("flipH", "1");
        }
        if (info_->flipVertical) {
            w->writeAttribute("flipV", "1");
        }
        // Offset and extent describe the box before rotation; the reader of the file turns it
        // about its centre by rot. Writing the bounds of the turned picture here would misplace
        // it.
        w->writeStartElement("a:off");
        WriteEmuAttribute(w, "x", info_->displayOrigin.x);
        WriteEmuAttribute(w, "y", info_->displayOrigin.y);
        w->writeEndElement();
        w->writeStartElement("a:ext");
        WriteEmuAttribute(w, "cx", info_->displaySize.width);
        WriteEmuAttribute(w, "cy", info_->displaySize.height);
        w->writeEndElement();
        w->writeEndElement();
    }
    w->writeStartElement("a:prstGeom");
    w->writeAttribute("prst", "rect");
    w->writeEmptyElement("a:avLst");
    w->writeEndElement();
    w->writeEmptyElement("a:noFill");
    w->writeEndElement();
}
