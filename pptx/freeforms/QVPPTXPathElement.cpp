/*
 * Turns a path into a list of reference-counted elements that hold their own points: the
 * constructor copies the kind and just as many points as that kind has. The static creator walks
 * the path in index order and skips an index that yields no element.
 */
#include "pptx/freeforms/QVPPTXPathElement.h"

#include <typeinfo>

namespace {

int pointsOf(QVPathElementType type)
{
    switch (type) {
    case kQVPathElementTypeMoveToPoint:
    case kQVPathElementTypeAddLineToPoint:
        return 1;
    case kQVPathElementTypeAddQuadCurveToPoint:
        return 2;
    case kQVPathElementTypeAddCurveToPoint:
        return 3;
    default:
        return 0;
    }
}

} // namespace

QVPPTXPathElement::QVPPTXPathElement(const QVPathElement& element)
    : type(element.type), pointCount(pointsOf(element.type))
{
    // pointCount is at most 3, the size of points; the slots beyond it keep their initial values.
    for (int i = 0; i < pointCount; ++i) {
        points[i] = element.points[i];
    }
}

QVPPTXPathElement* QVPPTXPathElement::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXPathElement::idClassName()
{
    return typeid(QVPPTXPathElement*).name();
}

const char* QVPPTXPathElement::className()
{
    return "QVPPTXPathElement";
}

std::vector<QVPPTXPathElement*> QVPPTXPathElement::CreatePPTXPathElementsWithQVPath(QVPath* path)
{
    std::vector<QVPPTXPathElement*> elements;
    if (path == nullptr) {
        return elements;
    }
    const int32_t count = path->elementCount();
    // A negative count would turn into a huge size_t, so it reserves nothing.
    elements.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        const QVPathElement* element = path->elementAtIndex(i);
        if (element != nullptr) {
            elements.push_back(new QVPPTXPathElement(*element));
        }
    }
    return elements;
}
