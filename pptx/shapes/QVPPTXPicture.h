#pragma once
// A picture of a slide: p:pic whose blip is the slide's image relationship, stretched over
// the box of its image info, with its rotation, mirror flag and opacity.
//
// Ownership: reference-counted; the picture owns its relationship id and path (copies) and
// retains its info.
#include "pptx/shapes/QVPPTXShape.h"

class QVPPTXImageInfo;
class QVString;

class QVPPTXPicture : public QVPPTXShape {
public:
    explicit QVPPTXPicture(int number);
    ~QVPPTXPicture() override;

    QVPPTXPicture* retain() override;
    const char* idClassName() override;
    // "QVPPTXPicture".
    const char* className() override;

    // Copies of the strings (null clears); info retained (null: none).
    void setRelationId(QVString* value);
    void setImagePath(QVString* value);
    void setImageInfo(QVPPTXImageInfo* info);
    // Borrowed; may be null.
    QVString* relationId() const { return relationId_; }
    QVPPTXImageInfo* imageInfo() const { return info_; }

    // p:pic holding nvPicPr, blipFill and spPr.
    void writeShapeWith(QVXMLFileWriter* writer) override;
    void write_spPr() override;
    virtual void write_nvPicPr();
    virtual void write_blipFill();

private:
    QVString* relationId_ = nullptr;
    QVString* imagePath_ = nullptr;
    QVPPTXImageInfo* info_ = nullptr;
};
