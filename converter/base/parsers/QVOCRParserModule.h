#pragma once
// The OCR page parsers live in a library of their own, libvellumcore-ocr.so beside the engine
// library, loaded the first time a run asks for OCR. The recognition engine it links pulls in
// some forty libraries (network, TLS, archives, image codecs) that every run would otherwise
// map and relocate before main: on a one-page conversion that was most of the start-up time.
//
// Threads: any thread may ask; the library is loaded once, never unloaded.
#include <atomic>

class QVPDFExportDocument;
class QVPDFPageParserBase;

// The library's file, looked for in the engine library's folder only.
inline constexpr const char* kQVOCRParserModuleFile = "libvellumcore-ocr.so";

extern "C" {
// Entry of the OCR library: a new OCR parser for one page of a spreadsheet document (one
// reference for the caller, deleted through the base), or null for a document of another
// format. Both arguments are borrowed.
QVPDFPageParserBase* qv_ocr_new_sheet_parser(QVPDFExportDocument* document,
                                             std::atomic<bool>* cancelFlag);
}

// The OCR library's sheet-parser entry, loading the library on first use; null when it cannot
// be loaded or lacks the entry.
decltype(&qv_ocr_new_sheet_parser) QVOCRSheetParserEntry();
// Why the OCR library could not be loaded (the loader's own words), or null when it loaded or
// was not asked for yet.
const char* QVOCRParserModuleFailure();
