#include "pdf/streams/EOFStream.h"

EOFStream::EOFStream(Stream* strA) : FilterStream(strA)
{ }

EOFStream::~EOFStream()
{
    delete str;
}
