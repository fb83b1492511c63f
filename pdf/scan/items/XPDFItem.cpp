#include "pdf/scan/items/XPDFItem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "foundation/core/QVLog.h"

XPDFItem::XPDFItem()
    : transform(QVTransformIdentity), displayWidth(0), displayHeight(0), displayX(0), displayY(0),
      alpha(1)
{ }

XPDFItem::~XPDFItem()
{
    std::free(description_);
}

XPDFItem* XPDFItem::copy()
{
    XPDFItem* item = new XPDFItem();
    item->transform = transform;
    item->displayWidth = displayWidth;
    item->displayHeight = displayHeight;
    item->displayX = displayX;
    item->displayY = displayY;
    item->alpha = alpha;
    return item;
}

XPDFItem* XPDFItem::retain()
{
    QVObject::retain();
    return this;
}

const char* XPDFItem::idClassName()
{
    return typeid(XPDFItem*).name();
}

const char* XPDFItem::className()
{
    return "XPDFItem";
}

QVRect XPDFItem::displayRect()
{
    return QVRectMake(displayX, displayY, displayWidth, displayHeight);
}

std::string XPDFItem::frameDetail()
{
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "displayX: %f, displayY: %f, displayWidth: %f, displayHeight: %f", displayX,
                  displayY, displayWidth, displayHeight);
    return buf;
}

const char* XPDFItem::describe(int level, const std::string& detail)
{
    char* indent = _newTabSpace(level);
    char head[256];
    std::snprintf(head, sizeof head, "<%s 0x%p>", idClassName(), static_cast<void*>(this));
    std::string text = std::string(indent ? indent : "") + head + detail;
    std::free(indent);
    std::free(description_);
    description_ = static_cast<char*>(std::malloc(text.size() + 1));
    if (!description_) {
        return idClassName();
    }
    std::memcpy(description_, text.c_str(), text.size() + 1);
    return description_;
}

const char* XPDFItem::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    return describe(level, frameDetail());
}
