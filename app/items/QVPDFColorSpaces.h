#pragma once
// The colour space a PDF object names, as the program's image extraction needs it: the model,
// the number of components and the parameters of the calibrated, ICC-based, Lab, indexed and
// pattern spaces, with the defaults PDF gives (ISO 32000-1, 8.6). Objects come from the
// engine's reader; nothing here draws or converts colours.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Object;
class Stream;

enum class QVColorModel {
    DeviceGray,
    DeviceRGB,
    DeviceCMYK,
    CalGray,
    CalRGB,
    ICCBased,
    Lab,
    Indexed,
    Pattern,
    DeviceN
};

struct QVColorSpace {
    QVColorModel model = QVColorModel::DeviceGray;
    int components = 1;
    double whitePoint[3] = {1, 1, 1};
    double blackPoint[3] = {0, 0, 0};
    double gamma[3] = {1, 1, 1};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Lab: amin, amax, bmin, bmax; ICC-based: a min and max per component.
    std::vector<double> range;
    // ICC-based: the profile bytes and the space used when the profile cannot serve.
    std::vector<uint8_t> profile;
    std::unique_ptr<QVColorSpace> alternate;
    // Indexed: the base space, highest index and lookup bytes; pattern: the base (may be none).
    std::unique_ptr<QVColorSpace> base;
    int highIndex = 0;
    std::vector<uint8_t> lookup;
};

class QVPDFColorSpaces {
public:
    QVPDFColorSpaces() = delete;

    // Nesting of base spaces followed at most (an indexed space over a pattern over ...): real
    // files use two; a file that nests itself stops here.
    static constexpr int kMaxDepth = 8;
    // Largest profile or lookup table read: a 4-component ICC profile with a large table stays
    // well below it; a stream that claims more is not a colour space worth keeping.
    static constexpr size_t kMaxTableBytes = 4u << 20;

    // An array whose first element is a name, or a name; anything else gives nothing. The
    // answer is owned by the caller.
    static std::unique_ptr<QVColorSpace> ColorSpaceWithPDFObject(Object* object);
    static std::unique_ptr<QVColorSpace> ColorSpaceFromPDFArray(Object* array);
    // "DeviceGray", "G", "Cs1"; "DeviceRGB", "RGB", "Cs2"; "DeviceCMYK", "CMYK".
    static std::unique_ptr<QVColorSpace> ColorSpaceFromName(const char* name);
    static std::unique_ptr<QVColorSpace> ParserCalGray(Object* array);
    static std::unique_ptr<QVColorSpace> ParserCalRGB(Object* array);
    static std::unique_ptr<QVColorSpace> ParserICCBased(Object* array);
    static std::unique_ptr<QVColorSpace> ParserIndexed(Object* array);
    static std::unique_ptr<QVColorSpace> ParserLab(Object* array);
    // Functions are not modelled: always nothing.
    static std::unique_ptr<QVColorSpace> FunctionFromPDFStream(Stream* stream);

private:
    static std::unique_ptr<QVColorSpace> fromObject(Object* object, int depth);
    static std::unique_ptr<QVColorSpace> fromArray(Object* array, int depth);
    static std::unique_ptr<QVColorSpace> indexed(Object* array, int depth);
};
