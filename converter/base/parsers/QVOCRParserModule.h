#pragma once
// The OCR page parsers live in a library of their own, libvellumcore-ocr.so beside the engine
// library, loaded the first time a run asks for OCR. The recognition engine it links pulls in
// some forty libraries (network, TLS, archives, image codecs) that every run would otherwise
// map and relocate before main: on a one-page conversion that was most of the start-up time.
//
// The library has one entry, whatever formats it reads: loaded, it registers every format's
// OCR parsers in the page-parser registry (QVPDFPageParserRegistry.h), each under its format's
// family. The registry loads it before it chooses a parser for an OCR request; a request
// without OCR never maps it.
//
// Threads: any thread may ask; the library is loaded and its parsers registered once, never
// unloaded.

// The library's file, looked for in the engine library's folder only.
inline constexpr const char* kQVOCRParserModuleFile = "libvellumcore-ocr.so";

extern "C" {
// Entry of the OCR library, run once by the engine when it has loaded it: registers the OCR
// parsers of every format the library holds (QVOCRParserRegistration.h).
void qv_ocr_register_parsers();
}

// Loads the OCR library on first use and has it register its parsers; true when it did.
bool QVLoadOCRParserModule();
// Why the OCR library could not be loaded (the loader's own words), or null when it loaded or
// was not asked for yet.
const char* QVOCRParserModuleFailure();
