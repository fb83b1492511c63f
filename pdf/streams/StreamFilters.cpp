// The filter chain: how a stream dictionary's Filter and DecodeParms entries become a stack of
// decoding filters over a stream.
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/streams/ASCII85Stream.h"
#include "pdf/streams/ASCIIHexStream.h"
#include "pdf/streams/EOFStream.h"
#include "pdf/streams/FilterStream.h"
#include "pdf/streams/FlateStream.h"
#include "pdf/streams/LZWStream.h"
#include "pdf/streams/RunLengthStream.h"
#include "pdf/streams/Stream.h"
#include "pdf/streams/dct/DCTStream.h"
#include "pdf/streams/fax/CCITTFaxStream.h"
#include "pdf/streams/jbig2/JBIG2Stream.h"
#include "pdf/streams/jpx/JPXStream.h"

Stream* Stream::addFilters(Object* dict)
{
    Object obj, params;
    dict->dictLookup("Filter", &obj);
    if (obj.isNull()) {
        obj.free();
        dict->dictLookup("F", &obj);
    }
    dict->dictLookup("DecodeParms", &params);
    if (params.isNull()) {
        params.free();
        dict->dictLookup("DP", &params);
    }
    Stream* str = this;
    try {
        if (obj.isName()) {
            str = makeFilter(obj.getName(), str, &params);
        } else if (obj.isArray()) {
            for (int i = 0; i < obj.arrayGetLength(); ++i) {
                Object name, params2;
                obj.arrayGet(i, &name);
                if (params.isArray()) {
                    params.arrayGet(i, &params2);
                } else {
                    params2.initNull();
                }
                if (name.isName()) {
                    str = makeFilter(name.getName(), str, &params2);
                } else {
                    error(errSyntaxError, static_cast<int>(getPos()), "Bad filter name");
                    str = new EOFStream(str);
                }
                name.free();
                params2.free();
            }
        } else if (!obj.isNull()) {
            error(errSyntaxError, static_cast<int>(getPos()), "Bad 'Filter' attribute in stream");
        }
    } catch (...) {
        // The filters built so far own this stream; the caller still holds its own reference to
        // it, so only the filters above it are taken down.
        while (str != this) {
            Stream* next = str->getNextStream();
            FilterStream* filter = static_cast<FilterStream*>(str);
            filter->detachSource();
            delete filter;
            str = next;
        }
        obj.free();
        params.free();
        throw;
    }
    obj.free();
    params.free();
    return str;
}

// Where a decoder that this build does not have stands: the data reads as empty from here on,
// as for a filter name nobody knows.
static Stream* unavailableDecoder(Stream* self, const char* name, Stream* source)
{
    error(errSyntaxError, static_cast<int>(self->getPos()), "Unknown filter '{0:s}'", name);
    return new EOFStream(source);
}

// An integer decode parameter: taken only from a dictionary and only when it is an integer.
static int intParam(Object* params, const char* key, int dflt)
{
    if (!params->isDict()) {
        return dflt;
    }
    Object obj;
    int val = params->dictLookup(key, &obj)->isInt() ? obj.getInt() : dflt;
    obj.free();
    return val;
}

// A boolean decode parameter: taken only from a dictionary and only when it is a boolean.
static bool boolParam(Object* params, const char* key, bool dflt)
{
    if (!params->isDict()) {
        return dflt;
    }
    Object obj;
    bool val = params->dictLookup(key, &obj)->isBool() ? obj.getBool() : dflt;
    obj.free();
    return val;
}

Stream* Stream::makeFilter(const char* name, Stream* source, Object* params)
{
    // Each decoder reads its own parameters from params (only when it is a dictionary and the
    // entry has the expected type) and plugs in at its line below.
    if (!std::strcmp(name, "ASCIIHexDecode") || !std::strcmp(name, "AHx")) {
        return new ASCIIHexStream(source);
    }
    if (!std::strcmp(name, "ASCII85Decode") || !std::strcmp(name, "A85")) {
        return new ASCII85Stream(source);
    }
    if (!std::strcmp(name, "LZWDecode") || !std::strcmp(name, "LZW")) {
        return new LZWStream(source, intParam(params, "Predictor", 1),
                             intParam(params, "Columns", 1), intParam(params, "Colors", 1),
                             intParam(params, "BitsPerComponent", 8),
                             intParam(params, "EarlyChange", 1));
    }
    if (!std::strcmp(name, "RunLengthDecode") || !std::strcmp(name, "RL")) {
        return new RunLengthStream(source);
    }
    if (!std::strcmp(name, "CCITTFaxDecode") || !std::strcmp(name, "CCF")) {
        return new CCITTFaxStream(
            source, intParam(params, "K", 0), boolParam(params, "EndOfLine", false),
            boolParam(params, "EncodedByteAlign", false), intParam(params, "Columns", 1728),
            intParam(params, "Rows", 0), boolParam(params, "EndOfBlock", true),
            boolParam(params, "BlackIs1", false));
    }
    if (!std::strcmp(name, "DCTDecode") || !std::strcmp(name, "DCT")) {
        return new DCTStream(source, intParam(params, "ColorTransform", -1));
    }
    if (!std::strcmp(name, "FlateDecode") || !std::strcmp(name, "Fl")) {
        return new FlateStream(source, intParam(params, "Predictor", 1),
                               intParam(params, "Columns", 1), intParam(params, "Colors", 1),
                               intParam(params, "BitsPerComponent", 8));
    }
    if (!std::strcmp(name, "JBIG2Decode")) {
        Object globals;
        if (params->isDict()) {
            params->dictLookup("JBIG2Globals", &globals);
        }
        Stream* jbig2 = new JBIG2Stream(source, &globals);
        globals.free();
        return jbig2;
    }
    if (!std::strcmp(name, "JPXDecode")) {
        return new JPXStream(source);
    }
    return unavailableDecoder(this, name, source);
}
