#pragma once
// Base of the drawable items the drawing code rebuilds from page content: a transform, a
// display rectangle and an opacity for the whole item. Reference counted; copy() answers a
// new item owned by the caller.
#include <string>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class XPDFItem : public QVObject {
public:
    XPDFItem();
    ~XPDFItem() override;

    XPDFItem* copy() override;
    XPDFItem* retain() override;
    const char* idClassName() override;
    const char* className() override;
    // With logging off, idClassName(); otherwise a text valid until the next call.
    const char* descriptionN(int level) override;

    QVRect displayRect();

    QVTransform transform;
    float displayWidth, displayHeight;
    float displayX, displayY;
    float alpha;

protected:
    // Stores "<indent><class address>detail" in the description buffer and answers it.
    const char* describe(int level, const std::string& detail);
    std::string frameDetail();

private:
    char* description_ = nullptr;
};
