// Image XObjects given as a stream dictionary in PDF syntax up to the first NUL byte, the bytes
// after it being the stream data. A "|" in the dictionary text starts a second dictionary, that
// of a mask stream over the same data: an explicit mask when it says /ImageMask, else a soft
// mask. Each input is exported into a private folder that is emptied again afterwards.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/scan/export/XPDFImageExport.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/support/TempFolder.h"

namespace {

// Pictures beyond this many pixels are legal but only cost time here.
constexpr int64_t kMaxFuzzPixels = int64_t(1) << 18;

void parseText(std::string& text, Object* obj)
{
    Lexer* lexer =
        new Lexer(nullptr, new MemStream(&text[0], 0, static_cast<unsigned>(text.size()), nullptr));
    Parser parser(nullptr, lexer, 0);
    parser.getObj(obj);
}

bool smallEnough(Object* dict)
{
    Object w, h;
    dict->dictLookup("Width", &w);
    if (w.isNull()) {
        dict->dictLookup("W", &w);
    }
    dict->dictLookup("Height", &h);
    if (h.isNull()) {
        dict->dictLookup("H", &h);
    }
    bool ok = !(w.isInt() && h.isInt()) || int64_t(w.getInt()) * h.getInt() <= kMaxFuzzPixels;
    w.free();
    h.free();
    return ok;
}

// A stream over data with the dictionary and the filters it names; false when the text is not
// a small enough dictionary.
bool makeStream(std::string& text, char* data, unsigned length, Object* out)
{
    Object dict;
    parseText(text, &dict);
    if (!dict.isDict() || !smallEnough(&dict)) {
        dict.free();
        return false;
    }
    Object dictCopy;
    dict.copy(&dictCopy);
    Stream* base = new MemStream(data, 0, length, &dictCopy);
    out->initStream(base->addFilters(&dict));
    dict.free();
    return true;
}

// Made once per process and removed when it ends; empty when it cannot be made.
const char* folder()
{
    static const testsupport::TempFolder made("vc-fuzz-export");
    return made.path().c_str();
}

} // namespace

VC_FUZZ_TARGET(imageexport)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > (1u << 20) || !folder()[0]) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    size_t textLen = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size;
    std::string text(bytes, textLen);
    std::vector<char> body(bytes + (nul ? textLen + 1 : size), bytes + size);
    body.push_back('\0'); // never an empty buffer
    unsigned bodyLen = static_cast<unsigned>(body.size() - 1);
    std::string maskText;
    size_t bar = text.find('|');
    if (bar != std::string::npos) {
        maskText = text.substr(bar + 1);
        text.resize(bar);
    }

    QVAutoReleasePoolScope pool;
    try {
        Object image, mask;
        bool haveMask = !maskText.empty() && makeStream(maskText, body.data(), bodyLen, &mask);
        if (makeStream(text, body.data(), bodyLen, &image)) {
            if (haveMask) {
                const char* key =
                    maskText.find("ImageMask") != std::string::npos ? "Mask" : "SMask";
                image.streamGetDict()->add(copyString(key), &mask);
                haveMask = false;
            }
            QVString* dir = _QVStringFromChar(folder());
            XPDFExportPDFStreamToImageXObject(image.getStream(), 0, "Fuzz", dir);
            XPDFExportPDFStreamToImageXObject(image.getStream(), 1, "Inline", dir);
        }
        if (haveMask) {
            mask.free();
        }
        image.free();
    } catch (GMemException&) {
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored)) {
        std::filesystem::remove(entry.path(), ignored);
    }
    return 0;
}
