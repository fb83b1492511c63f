#include "pdf/document/XRef.h"

XRef::XRef() {}

XRef::~XRef() {}

Object* XRef::fetch(int, int, Object* obj, int)
{
    return obj->initNull();
}

bool XRef::getStreamEnd(unsigned int, unsigned int*)
{
    return false;
}
