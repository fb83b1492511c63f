#include "converter/api/QVPDF2AllConverter.h"

#include <cstdio>

#include "converter/api/QVPDF2AllConverterImpl.h"
#include "converter/base/QVHalvernMultiThread.h"

const char* const Vellumcore_ReleaseDate = __DATE__ " " __TIME__;
const char* const Vellumcore_Version = "3.1.2.0";

QVPDF2AllConverter::QVPDF2AllConverter(QVPDF2AllConverterDelegate* delegate)
{
    printf("%s v%s, %s\n", "Vellumcore", Vellumcore_Version, Vellumcore_ReleaseDate);
    impl = new QVPDF2AllConverterImpl(delegate, this, true);
}

QVPDF2AllConverter::QVPDF2AllConverter() : impl(new QVPDF2AllConverterImpl(nullptr, this, false))
{ }

QVPDF2AllConverter::~QVPDF2AllConverter()
{
    delete impl;
}

bool QVPDF2AllConverter::convertPDFItem(const char* pdfPath, const char* password,
                                        const int* pageIndexes, int pageCount,
                                        const char* outputFormat, const char* destPath,
                                        const QVPDFOptions* options, bool isInBackground)
{
    return impl->convertPDFItem(pdfPath, password, pageIndexes, pageCount, outputFormat, destPath,
                                options, isInBackground);
}

bool QVPDF2AllConverter::convertImages2PDF(const char**, int, const char*, bool, double, double,
                                           double, QVPDFOptions_PageOrientation,
                                           QVPDFOptions_ScaleMethod, bool, bool, const char*,
                                           const char*, const char*, const char*, const char*, bool)
{
    // The images-to-PDF tool is not part of the engine yet: nothing starts, no event follows.
    return false;
}

bool QVPDF2AllConverter::convertText2Word(const char*, const char*, bool, double, double, double,
                                          bool, const char*, float, int, bool)
{
    // The text-to-DOCX tool is not part of the engine yet: nothing starts, no event follows.
    return false;
}

bool QVPDF2AllConverter::cancelConversion()
{
    if (impl->driver != nullptr) {
        impl->driver->stopConversionIfNeed();
    }
    return true;
}

const char* QVPDF2AllConverter::outputPath() const
{
    return impl->outputPath.c_str();
}
