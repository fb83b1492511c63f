/*
 * Passes the public conversion calls on to the implementation object, which does the work and
 * reports to the listener. The constructor with a listener prints the banner and asks for a page
 * driver; the default one asks for none. PDF conversions go through that driver, while the image
 * and text tools run without it, which is why a cancel has to address both.
 */
#include "facade/QVPDF2AllConverter.h"

#include <cstdio>

#include "converter/base/driver/QVHalvernMultiThread.h"
#include "facade/QVPDF2AllConverterImpl.h"

// The preprocessor fills in date and time when this source is compiled, so a build that reuses its
// object file keeps the earlier stamp.
const char* const Vellumcore_ReleaseDate = __DATE__ " " __TIME__;
const char* const Vellumcore_Version = "3.1.2.0";

QVPDF2AllConverter::QVPDF2AllConverter(QVPDF2AllConverterDelegate* delegate)
{
    printf("%s v%s, %s\n", "Vellumcore", Vellumcore_Version, Vellumcore_ReleaseDate);
    // The object is still under construction here; the implementation's constructor only stores
    // the pointer, as the sender of later events.
    impl = new QVPDF2AllConverterImpl(delegate, this, true);
}

// With no driver, convertPDFItem returns false at its first check.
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

bool QVPDF2AllConverter::convertImages2PDF(const char** imagePaths, int imageCount,
                                           const char* outputPath, bool paperSizeAuto,
                                           double pageWidth, double pageHeight, double pageMargins,
                                           QVPDFOptions_PageOrientation orientation,
                                           QVPDFOptions_ScaleMethod scaleMethod, bool cropWidth,
                                           bool cropHeight, const char* title, const char* author,
                                           const char* keywords, const char* subject,
                                           const char* creator, bool isInBackground)
{
    return impl->convertImages2PDF(imagePaths, imageCount, outputPath, paperSizeAuto, pageWidth,
                                   pageHeight, pageMargins, int(orientation), int(scaleMethod),
                                   cropWidth, cropHeight, title, author, keywords, subject, creator,
                                   isInBackground);
}

bool QVPDF2AllConverter::convertText2Word(const char* textPath, const char* outputPath,
                                          bool paperSizeAuto, double pageWidth, double pageHeight,
                                          double pageMargins, bool orientationLandscape,
                                          const char* fontName, float fontSize, int columnCount,
                                          bool isInBackground, const char* encoding)
{
    return impl->convertText2Word(textPath, outputPath, paperSizeAuto, pageWidth, pageHeight,
                                  pageMargins, orientationLandscape, fontName, fontSize,
                                  columnCount, isInBackground, encoding);
}

// Sets the flag the two tools poll and also tells the driver, without finding out which of them is
// running. Each tool clears the flag when it starts, so a cancel left over from earlier does not
// stop a later run.
bool QVPDF2AllConverter::cancelConversion()
{
    impl->toolCancel = true;
    if (impl->driver != nullptr) {
        impl->driver->stopConversionIfNeed();
    }
    return true;
}

// The pointer goes into the implementation's string, so the next accepted convertPDFItem call or
// the converter's destruction can invalidate it.
const char* QVPDF2AllConverter::outputPath() const
{
    return impl->outputPath.c_str();
}
