// QVString: geometry values. Texts are not parsed; each answers its record's neutral value.
#include "foundation/text/QVString.h"

QVPoint QVString::QVPointValue()
{
    return QVPointZero;
}

QVVector QVString::QVVectorValue()
{
    return QVVectorZero;
}

QVSize QVString::QVSizeValue()
{
    return QVSizeZero;
}

QVRect QVString::QVRectValue()
{
    return QVRectZero;
}

QVEdgeInsets QVString::QVEdgeInsetsValue()
{
    return QVEdgeInsetsZero;
}

QVTransform QVString::QVTransformValue()
{
    return QVTransformIdentity;
}
