#include "pdf/streams/encoders/EncoderStream.h"

EncoderStream::EncoderStream(Stream* strA) : FilterStream(strA)
{ }

EncoderStream::~EncoderStream()
{
    if (str->isEncoder()) {
        delete str;
    }
}
