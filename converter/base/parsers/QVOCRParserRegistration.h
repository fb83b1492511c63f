#pragma once
// Inside the OCR library: how a format's OCR parsers reach the page-parser registry. A format's
// OCR entry file, built into the library, holds one static QVOCRParserRegistration naming the
// function that registers its parsers under its family; the library's entry
// (qv_ocr_register_parsers, QVOCRParserModule.h) runs every such function once, when the engine
// loads the library for a request that asks for OCR. Adding a format's OCR parsers is adding
// its entry file to the library's sources.
//
// Order: the functions run in no set order; each registers under keys of its own format.
// Threads: registrations are made while the program or the library starts, before the entry
// can run.
class QVOCRParserRegistration {
public:
    // registerParsers is a function of static life; it may call QVRegisterPDFPageParser and
    // QVRegisterPDFPageParserIfAbsent and nothing that loads the OCR library.
    explicit QVOCRParserRegistration(void (*registerParsers)());

    QVOCRParserRegistration(const QVOCRParserRegistration&) = delete;
    QVOCRParserRegistration& operator=(const QVOCRParserRegistration&) = delete;
};
