/*
 * Keeps the placement and opacity fields of a drawing run's info, copies them and builds the debug
 * text. A subclass's copy() reaches copyBaseFieldsFrom for the fields held here, and its
 * descriptionN() can hand its own details to describe(), which adds indentation, type name and
 * address. The description buffer belongs to one object and is replaced by each new description.
 */
#include "docx/writers/pictures/QVDocxRunPictInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "foundation/core/QVCLocale.h"
#include "foundation/core/QVLog.h"

namespace {

// Room for the indentation, the type name, the address and the details of a description.
constexpr size_t kDescriptionExtra = 512;

} // namespace

QVDocxRunPictInfo::QVDocxRunPictInfo() = default;

QVDocxRunPictInfo::~QVDocxRunPictInfo()
{
    std::free(description_);
}

QVDocxRunPictInfo* QVDocxRunPictInfo::copy()
{
    auto* info = new QVDocxRunPictInfo();
    info->copyBaseFieldsFrom(this);
    return info;
}

QVDocxRunPictInfo* QVDocxRunPictInfo::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunPictInfo::idClassName()
{
    // The name has static storage, so callers never free it.
    return typeid(QVDocxRunPictInfo*).name();
}

const char* QVDocxRunPictInfo::className()
{
    return "QVDocxRunPictInfo";
}

const char* QVDocxRunPictInfo::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    // Four floats of the greatest length under %f (47 characters) and the labels come to 243
    // characters, so nothing is cut.
    char details[256];
    {
        QVCLocaleScope cLocale;
        std::snprintf(details, sizeof details,
                      "displayX: %f, displayY: %f, displayWidth: %f, displayHeight: %f",
                      static_cast<double>(displayX), static_cast<double>(displayY),
                      static_cast<double>(displayWidth), static_cast<double>(displayHeight));
    }
    return describe(level, details);
}

QVRect QVDocxRunPictInfo::displayRect() const
{
    return QVRectMake(displayX, displayY, displayWidth, displayHeight);
}

void QVDocxRunPictInfo::copyBaseFieldsFrom(const QVDocxRunPictInfo* source)
{
    if (!source) {
        return;
    }
    // The description buffer is left out: sharing the pointer would make both destructors free it.
    transform = source->transform;
    displayWidth = source->displayWidth;
    displayHeight = source->displayHeight;
    displayX = source->displayX;
    displayY = source->displayY;
    wrapType = source->wrapType;
    alpha = source->alpha;
}

const char* QVDocxRunPictInfo::describe(int level, const char* details)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    char* indent = _newTabSpace(level);
    // The call is virtual, so a subclass that overrides idClassName() appears under its own type.
    const char* typeName = idClassName();
    const size_t size = (indent ? std::strlen(indent) : 0) + std::strlen(typeName) +
                        (details ? std::strlen(details) : 0) + kDescriptionExtra;
    // This ends the life of the text returned earlier; `details` must therefore not point into it.
    std::free(description_);
    description_ = static_cast<char*>(std::malloc(size));
    if (description_) {
        std::snprintf(description_, size, "%s<%s 0x%p>%s", indent ? indent : "", typeName,
                      static_cast<void*>(this), details ? details : "");
    }
    std::free(indent);
    // When the allocation fails, the bare type name still gives the caller a readable text.
    return description_ ? description_ : typeName;
}
