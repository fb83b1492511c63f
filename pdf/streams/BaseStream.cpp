#include "pdf/streams/BaseStream.h"

BaseStream::BaseStream(Object* dictA)
{
    if (dictA) {
        dict = *dictA;
    } else {
        dict.initNull();
    }
}

BaseStream::~BaseStream()
{
    dict.free();
}

Dict* BaseStream::getDict()
{
    return dict.isDict() ? dict.getDict() : nullptr;
}
