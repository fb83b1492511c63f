#pragma once
// A named XObject drawn on a page, with the CTM of its first drawing. Reference counted:
// made with one reference, freed by release().
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVTransform.h"

class XPDFXObject : public QVObject {
public:
    XPDFXObject();
    ~XPDFXObject() override;

    XPDFXObject* retain() override;
    const char* idClassName() override;
    const char* className() override;

    char name[256];
    QVTransform ctm;
};
