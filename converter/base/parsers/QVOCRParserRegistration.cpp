#include "converter/base/parsers/QVOCRParserRegistration.h"

#include <vector>

#include "converter/base/parsers/QVOCRParserModule.h"

namespace {

// Made on first use: registrations are static objects of other units, made in no set order.
std::vector<void (*)()>& registrations()
{
    static std::vector<void (*)()> functions;
    return functions;
}

} // namespace

QVOCRParserRegistration::QVOCRParserRegistration(void (*registerParsers)())
{
    if (registerParsers != nullptr) {
        registrations().push_back(registerParsers);
    }
}

void qv_ocr_register_parsers()
{
    for (void (*registerParsers)() : registrations()) {
        registerParsers();
    }
}
