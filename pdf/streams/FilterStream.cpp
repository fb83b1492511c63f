#include "pdf/streams/FilterStream.h"

#include "pdf/document/base/Error.h"

FilterStream::FilterStream(Stream* strA) : str(strA)
{ }

FilterStream::~FilterStream()
{ }

void FilterStream::close()
{
    str->close();
}

unsigned int FilterStream::getPos()
{
    return str->getPos();
}

void FilterStream::setPos(unsigned int, int)
{
    error(errInternal, -1, "Called setPos() on FilterStream");
}

BaseStream* FilterStream::getBaseStream()
{
    return str->getBaseStream();
}

Stream* FilterStream::getUndecodedStream()
{
    return str->getUndecodedStream();
}

Dict* FilterStream::getDict()
{
    return str->getDict();
}
