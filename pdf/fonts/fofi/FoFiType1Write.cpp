// A Type 1 program written back out with another encoding.
#include <string>

#include "pdf/fonts/fofi/FoFiType1.h"

int FoFiType1::skipEncoding(int pos) const
{
    if (lineStartsWith(pos, "/Encoding StandardEncoding def")) {
        return nextLine(pos);
    }
    // An encoding array ends at the first "def" that follows white space.
    for (int i = pos + 10; i + 4 <= length; ++i) {
        unsigned char c = data[i];
        if ((c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') &&
            data[i + 1] == 'd' && data[i + 2] == 'e' && data[i + 3] == 'f') {
            return i + 4;
        }
    }
    return -1;
}

void FoFiType1::writeEncoded(const char* const* newEncoding, FoFiOutputFunc outputFunc,
                             void* outputStream) const
{
    const char* bytes = reinterpret_cast<const char*>(data);
    int line = 0;
    while (line >= 0 && !lineStartsWith(line, "/Encoding")) {
        line = nextLine(line);
    }
    if (line < 0) {
        outputFunc(outputStream, bytes, length);
        return;
    }
    outputFunc(outputStream, bytes, line);
    std::string enc = "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
    for (int code = 0; code < 256; ++code) {
        if (newEncoding[code]) {
            // No fixed buffer: a long glyph name must not cut the line.
            enc += "dup " + std::to_string(code) + " /" + newEncoding[code] + " put\n";
        }
    }
    enc += "readonly def\n";
    outputFunc(outputStream, enc.data(), static_cast<int>(enc.size()));

    int resume = skipEncoding(line);
    if (resume < 0) {
        return;
    }
    // Some programs define the encoding a second time shortly after.
    int second = resume;
    for (int k = 0; k <= 19 && second >= 0; ++k) {
        if (lineStartsWith(second, "/Encoding")) {
            break;
        }
        second = k < 19 ? nextLine(second) : -1;
    }
    if (second >= 0 && lineStartsWith(second, "/Encoding")) {
        outputFunc(outputStream, bytes + resume, second - resume);
        resume = skipEncoding(second);
        if (resume < 0) {
            return;
        }
    }
    if (resume < length) {
        outputFunc(outputStream, bytes + resume, length - resume);
    }
}
